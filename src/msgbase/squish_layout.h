// Byte layouts of a Squish base: the base header at the start of the data
// file, the frame header before every frame, the 238-byte message header,
// the 12-byte index record, and the to-name hash the index keeps. Pure
// encoding; callers check that a buffer is long enough first.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace brim::squish {

// Base header: offsets of the fields the store uses.
namespace base {
inline constexpr size_t kLength = 0;          // 16-bit
inline constexpr size_t kMessageCount = 4;
inline constexpr size_t kHighestMessage = 8;
inline constexpr size_t kProtectedCount = 12;
inline constexpr size_t kHighWaterMark = 16;
inline constexpr size_t kNextIdentifier = 20;
inline constexpr size_t kBaseName = 24;       // 80 bytes
inline constexpr size_t kFirstFrame = 104;
inline constexpr size_t kLastFrame = 108;
inline constexpr size_t kFirstFree = 112;
inline constexpr size_t kLastFree = 116;
inline constexpr size_t kEndPosition = 120;
inline constexpr size_t kMaxMessages = 124;
inline constexpr size_t kDaysToKeep = 128;    // 16-bit
inline constexpr size_t kFrameHeaderSize = 130;  // 16-bit
inline constexpr size_t kCreatedLength = 256;
inline constexpr size_t kMaxLength = 356;
// A header must reach past the last field the store uses.
inline constexpr size_t kMinLength = 132;
}  // namespace base

inline constexpr uint32_t kFrameSignature = 0xAFAE4453;
inline constexpr uint16_t kFrameMessage = 0;
inline constexpr uint16_t kFrameFree = 1;
inline constexpr size_t kFrameHeaderBytes = 28;

struct FrameHeader {
  uint32_t signature = 0;
  uint32_t next = 0;
  uint32_t previous = 0;
  uint32_t frameLength = 0;
  uint32_t messageLength = 0;
  uint32_t controlLength = 0;
  uint16_t type = 0;
  uint16_t reserved = 0;
};

FrameHeader DecodeFrameHeader(std::span<const uint8_t, kFrameHeaderBytes> b);
void EncodeFrameHeader(const FrameHeader& h, std::span<uint8_t, kFrameHeaderBytes> b);

// Message header: kept as its bytes so that fields the store does not use
// survive a rewrite.
inline constexpr size_t kMessageHeaderBytes = 238;
namespace msg {
inline constexpr size_t kAttributes = 0;
inline constexpr size_t kFrom = 4;       // 36 bytes
inline constexpr size_t kTo = 40;        // 36 bytes
inline constexpr size_t kSubject = 76;   // 72 bytes
inline constexpr size_t kOrigAddress = 148;
inline constexpr size_t kDestAddress = 156;
inline constexpr size_t kDateWritten = 164;
inline constexpr size_t kDateArrived = 168;
inline constexpr size_t kUtcOffset = 172;
inline constexpr size_t kReplyTo = 174;
inline constexpr size_t kReplies = 178;  // nine numbers
inline constexpr size_t kIdentifier = 214;
inline constexpr size_t kDateText = 218;  // 20 bytes
}  // namespace msg
using MessageHeaderBytes = std::array<uint8_t, kMessageHeaderBytes>;

// The Scanned bit: a message whose bit is clear still waits for export.
inline constexpr uint32_t kScanned = 0x10000;

inline constexpr size_t kIndexRecordBytes = 12;
struct IndexRecord {
  uint32_t framePosition = 0;
  uint32_t identifier = 0;
  uint32_t hash = 0;
  bool operator==(const IndexRecord&) const = default;
};
IndexRecord DecodeIndexRecord(std::span<const uint8_t> b, size_t off);
void EncodeIndexRecord(const IndexRecord& r, std::span<uint8_t> b, size_t off);

// Hash of a to-name for the index. Letters A-Z count as lower case. The
// folding steps are ORs: the hashes already stored in the bases the door
// shares are made that way, and searches must find them.
uint32_t NameHash(std::string_view name);

// PC packed date-time as the message header stores it: the date word first,
// then the time word.
uint32_t SwapHalves(uint32_t packed);

}  // namespace brim::squish
