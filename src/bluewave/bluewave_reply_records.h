// Byte layouts of a Blue Wave reply packet's control files: the newer
// ".upl" (a 256-byte header, then 320-byte records) and the older ".upi"
// (a 55-byte header, then 184-byte records). Pure functions: decoding only,
// no files.
//
// Each decoder takes exactly one whole header or record; texts end at their
// first NUL and never run past their field; numbers are little-endian. The
// older form has no attributes, destination or reply link: those stay 0.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "util/date_format.h"

namespace brim {

namespace bw {
inline constexpr size_t kUplHeaderSize = 256;
inline constexpr size_t kUplRecordSize = 320;
inline constexpr size_t kUpiHeaderSize = 55;
inline constexpr size_t kUpiRecordSize = 184;

// Message attributes of a reply record.
namespace replyattr {
inline constexpr uint16_t kPrivate = 0x0002;
inline constexpr uint16_t kNetmail = 0x0010;
}  // namespace replyattr
}  // namespace bw

using UplHeaderBytes = std::array<uint8_t, bw::kUplHeaderSize>;
using UplRecordBytes = std::array<uint8_t, bw::kUplRecordSize>;
using UpiRecordBytes = std::array<uint8_t, bw::kUpiRecordSize>;

struct UplHeader {
  std::string readerName, loginName, alias, tearLine;
};

struct ReplyRecord {
  std::string from, to, subject;
  util::NetAddress dest;
  uint16_t attributes = 0;         // bw::replyattr
  uint16_t netmailAttributes = 0;  // bw::netflag
  int32_t written = 0;             // seconds since 1970
  int32_t replyTo = 0;             // the message replied to
  std::string textFile, tag;
};

UplHeader DecodeUplHeader(const UplHeaderBytes& b);
ReplyRecord DecodeUplRecord(const UplRecordBytes& b);
ReplyRecord DecodeUpiRecord(const UpiRecordBytes& b);

}  // namespace brim
