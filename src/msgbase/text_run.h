// Runs of a message text's bytes that go into a line as they are: the line
// reader (msgbase/wrapped_line.h) copies a whole run at once from a store
// that holds its text in a buffer, eight bytes at a time where it can.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>
#include <optional>

namespace brim {

// A byte that goes into a line as it is, once the line holds something:
// not a carriage return, nor one of the bytes a line drops (NUL, line feed,
// soft return).
constexpr bool IsTextRunByte(uint8_t c) {
  return c != 0x00 && c != 0x0A && c != 0x0D && c != 0x8D;
}

// What was copied: how many bytes, and where the last blank among them
// stands.
struct TextRun {
  size_t count = 0;
  std::optional<size_t> lastBlank;
};

namespace textrun {

inline constexpr uint64_t kLow7 = 0x7F7F7F7F7F7F7F7Full;
inline constexpr uint64_t kOnes = 0x0101010101010101ull;

// The high bit of every byte of `word` that equals `byte`, and no other
// bit: exact per byte, since no carry crosses from one byte to the next.
constexpr uint64_t BytesEqual(uint64_t word, uint8_t byte) {
  const uint64_t v = word ^ (kOnes * byte);
  return ~(((v & kLow7) + kLow7) | v | kLow7);
}

}  // namespace textrun

// Copies bytes from `text` to `out` for as long as IsTextRunByte takes them,
// at most `count`.
inline TextRun CopyTextRun(const uint8_t* text, size_t count, char* out) {
  using namespace textrun;
  TextRun run;
  size_t& n = run.count;
  if constexpr (std::endian::native == std::endian::little) {
    // Eight at a time while none of them ends the run; byte i of the word
    // is the i-th in the text.
    while (n + 8 <= count) {
      uint64_t word = 0;
      std::memcpy(&word, text + n, 8);
      if (BytesEqual(word, 0x00) | BytesEqual(word, 0x0A) | BytesEqual(word, 0x0D) |
          BytesEqual(word, 0x8D))
        break;
      std::memcpy(out + n, &word, 8);
      if (const uint64_t blanks = BytesEqual(word, ' '))
        run.lastBlank = n + static_cast<size_t>(63 - std::countl_zero(blanks)) / 8;
      n += 8;
    }
  }
  while (n < count && IsTextRunByte(text[n])) {
    if (text[n] == ' ') run.lastBlank = n;
    out[n] = static_cast<char>(text[n]);
    ++n;
  }
  return run;
}

}  // namespace brim
