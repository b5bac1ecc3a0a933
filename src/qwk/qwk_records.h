// Byte layouts of a QWK packet's "messages.dat": 128-byte blocks, block 0
// the producer banner, then per message one header block and its text
// blocks. Pure functions: encoding only, no files.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace brim {

class MessageBase;

namespace qwk {
inline constexpr size_t kBlockSize = 128;
inline constexpr uint8_t kLineEnd = 0xE3;
inline constexpr uint8_t kActive = 0xE1;
// At most this many text bytes of one message go into a packet.
inline constexpr size_t kTextMax = 20000;
inline constexpr uint16_t kLineWidth = 78;

// Header block: offset and width of each field.
inline constexpr size_t kStatus = 0;
inline constexpr size_t kNumber = 1, kNumberWidth = 7;
inline constexpr size_t kDate = 8, kDateWidth = 8;
inline constexpr size_t kTime = 16, kTimeWidth = 5;
inline constexpr size_t kTo = 21, kFrom = 46, kSubject = 71, kNameWidth = 25;
inline constexpr size_t kBlocks = 116, kBlocksWidth = 6;
inline constexpr size_t kActiveFlag = 122;
inline constexpr size_t kConference = 123;
}  // namespace qwk

using QwkBlock = std::array<uint8_t, qwk::kBlockSize>;

struct QwkHeader {
  bool isPrivate = false;  // status "*"; readers take it for private mail
  int32_t number = 0;
  std::string date, time;  // MM-DD-YY, HH:MM (longer texts are cut)
  std::string to, from, subject;
  uint32_t blocks = 0;     // the header block included
  uint16_t conference = 0;  // the area number
};

// Block 0: the producer banner, blank-padded.
QwkBlock QwkBannerBlock();

// The header block: blanks, then every field at its offset; numbers in
// decimal, left-aligned, blank-padded; texts cut to their fields.
QwkBlock EncodeQwkHeader(const QwkHeader& header);

// Blocks of a message with `textLength` text bytes, the header included.
// Counts as the readers of these packets expect: any text shorter than one
// block takes two text blocks.
uint32_t QwkBlockCount(size_t textLength);

// The packed text of the current message of `base` (RewindText first): its
// lines as ReadLine(78) gives them, each followed by 0xE3, ending before the
// first line that begins with "SEEN-BY:", and cut at 20,000 bytes.
void ReadQwkText(MessageBase& base, std::string& text);

}  // namespace brim
