// Little-endian field access for binary records. Every field of every file
// format is read and written through these, at its offset; callers check
// that offset + width lies inside the buffer first.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace brim::util {

inline uint16_t GetU16(std::span<const uint8_t> b, size_t off) {
  return static_cast<uint16_t>(b[off] | (b[off + 1] << 8));
}
inline uint32_t GetU32(std::span<const uint8_t> b, size_t off) {
  return static_cast<uint32_t>(b[off]) | (static_cast<uint32_t>(b[off + 1]) << 8) |
         (static_cast<uint32_t>(b[off + 2]) << 16) | (static_cast<uint32_t>(b[off + 3]) << 24);
}
inline int16_t GetI16(std::span<const uint8_t> b, size_t off) {
  return static_cast<int16_t>(GetU16(b, off));
}
inline int32_t GetI32(std::span<const uint8_t> b, size_t off) {
  return static_cast<int32_t>(GetU32(b, off));
}
inline void PutU16(std::span<uint8_t> b, size_t off, uint16_t v) {
  b[off] = static_cast<uint8_t>(v);
  b[off + 1] = static_cast<uint8_t>(v >> 8);
}
inline void PutU32(std::span<uint8_t> b, size_t off, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[off + i] = static_cast<uint8_t>(v >> (8 * i));
}

// A text's bytes, for the writers that take byte spans.
inline std::span<const uint8_t> AsBytes(std::string_view s) {
  return {reinterpret_cast<const uint8_t*>(s.data()), s.size()};
}

}  // namespace brim::util
