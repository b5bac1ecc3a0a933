// Little-endian fields of a file image held in a string, for tests that
// check or build the image byte by byte at offsets of their own. Every
// access stays inside the string (std::out_of_range otherwise).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace brim::test {

inline uint16_t U16At(const std::string& s, size_t off) {
  return static_cast<uint16_t>(static_cast<uint8_t>(s.at(off)) |
                               (static_cast<uint8_t>(s.at(off + 1)) << 8));
}

inline uint32_t U32At(const std::string& s, size_t off) {
  return static_cast<uint32_t>(U16At(s, off)) | (static_cast<uint32_t>(U16At(s, off + 2)) << 16);
}

// The low `bytes` bytes of v, lowest first.
inline void PutLe(std::string& s, size_t off, uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) s.at(off + static_cast<size_t>(i)) = static_cast<char>(v >> (8 * i));
}

}  // namespace brim::test
