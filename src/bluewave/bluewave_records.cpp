/*
 * Each encoder fills one fixed-size Blue Wave record from its struct in bluewave_records.h by
 * writing every value at its offset in a zero-filled byte array. Texts go through PutText, which
 * cuts them to their field width, and numbers go through the little-endian put helpers. The .inf
 * header also records the sizes of the header, area, .mix and .fti records, plus the name and
 * subject limits and two fixed values.
 */
#include "bluewave/bluewave_records.h"

#include <algorithm>
#include <span>
#include <string_view>

#include "util/bytes.h"
#include "util/strings.h"

namespace brim {

namespace {

// .inf header.
constexpr size_t kVersion = 0;
// The five reader-file slots lie back to back, 13 bytes each, covering offsets 1 to 65.
constexpr size_t kReaderFile = 1, kReaderFileWidth = 13;
constexpr size_t kLoginName = 76, kAliasName = 119, kNameWidth = 43;
constexpr size_t kZone = 184, kNet = 186, kNode = 188;
constexpr size_t kSysop = 192, kSysopWidth = 41;
constexpr size_t kControlFlags = 233;
constexpr size_t kSystemName = 235, kSystemNameWidth = 65;
constexpr size_t kMaxFreqs = 300;
constexpr size_t kNetmailFlags = 969;
// Each record kind's length is stored here as a 16-bit word.
constexpr size_t kInfHeaderLength = 976, kInfAreaLength = 978;
constexpr size_t kMixLength = 980, kFtiLength = 982;
constexpr size_t kNewReplyFormat = 984, kNameLimit = 985, kSubjectLimit = 986;
constexpr size_t kPacketId = 987, kPacketIdWidth = 9;
// Two fixed values the packet's readers find there.
constexpr size_t kFixed996 = 996, kFixed1000 = 1000;
constexpr uint8_t kFixed996Value = 1;
constexpr uint16_t kFixed1000Value = 2000;
constexpr uint8_t kFormatVersion = 3;
// These are the name and subject limits written into the header's one-byte fields.
constexpr uint8_t kLongestName = 35, kLongestSubject = 35;

// .inf area record and .mix record: the area number text.
constexpr size_t kAreaNumber = 0, kAreaNumberWidth = 6;
constexpr size_t kTag = 6, kTagWidth = 21;
// The title keeps 45 bytes and ends at 72, short of the flags at 77.
constexpr size_t kTitle = 27, kTitleKept = 45;
constexpr size_t kAreaFlags = 77, kNetworkType = 79;

constexpr size_t kMixTotal = 6, kMixPersonal = 8, kMixFtiOffset = 10;

// .fti record.
constexpr size_t kFrom = 0, kTo = 36, kFtiNameWidth = 36;
// The subject is cut to 50 bytes, ending at 122, although the date field starts at 144.
constexpr size_t kSubject = 72, kSubjectKept = 50;
constexpr size_t kDate = 144, kDateWidth = 20;
constexpr size_t kNumber = 164, kReplyTo = 166, kNextReply = 168;
constexpr size_t kDatOffset = 170, kLength = 174, kFlags = 178;
constexpr size_t kOrigZone = 180, kOrigNet = 182, kOrigNode = 184;

// Copies at most width bytes with no terminator, and the rest of the field keeps the zeros the
// caller's array was filled with. "abc" in a 13-byte field is followed by 10 NUL bytes, and a
// longer text loses its tail.
void PutText(std::span<uint8_t> b, size_t offset, size_t width, std::string_view text) {
  const size_t n = std::min(width, text.size());
  std::copy_n(text.begin(), n, b.begin() + static_cast<std::ptrdiff_t>(offset));
}

}  // namespace

InfHeaderBytes EncodeInfHeader(const InfHeader& h) {
  InfHeaderBytes b{};
  b[kVersion] = kFormatVersion;
  for (size_t i = 0; i < h.readerFiles.size(); ++i)
    PutText(b, kReaderFile + i * kReaderFileWidth, kReaderFileWidth, h.readerFiles[i]);
  PutText(b, kLoginName, kNameWidth, h.loginName);
  PutText(b, kAliasName, kNameWidth, h.aliasName);
  util::PutU16(b, kZone, h.zone);
  util::PutU16(b, kNet, h.net);
  util::PutU16(b, kNode, h.node);
  PutText(b, kSysop, kSysopWidth, h.sysop);
  util::PutU16(b, kControlFlags, h.controlFlags);
  PutText(b, kSystemName, kSystemNameWidth, h.systemName);
  b[kMaxFreqs] = h.maxFreqs;
  util::PutU16(b, kNetmailFlags, h.netmailFlags);
  // The sizes come from the bw constants, so the header states 1230, 80, 14 and 186, matching the
  // arrays encoded below.
  util::PutU16(b, kInfHeaderLength, static_cast<uint16_t>(bw::kInfHeaderSize));
  util::PutU16(b, kInfAreaLength, static_cast<uint16_t>(bw::kInfAreaSize));
  util::PutU16(b, kMixLength, static_cast<uint16_t>(bw::kMixSize));
  util::PutU16(b, kFtiLength, static_cast<uint16_t>(bw::kFtiSize));
  b[kNewReplyFormat] = 1;
  b[kNameLimit] = kLongestName;
  b[kSubjectLimit] = kLongestSubject;
  PutText(b, kPacketId, kPacketIdWidth, h.packetId);
  b[kFixed996] = kFixed996Value;
  util::PutU16(b, kFixed1000, kFixed1000Value);
  return b;
}

InfAreaBytes EncodeInfArea(const InfArea& a) {
  InfAreaBytes b{};
  // Area 12 is written as the text "12" followed by four NUL bytes, and a number of more than six
  // digits is cut to six.
  PutText(b, kAreaNumber, kAreaNumberWidth, util::IntToStr(a.number));
  PutText(b, kTag, kTagWidth, a.tag);
  PutText(b, kTitle, kTitleKept, a.description);
  util::PutU16(b, kAreaFlags, a.flags);
  b[kNetworkType] = a.networkType;
  return b;
}

MixBytes EncodeMix(const MixRecord& r) {
  MixBytes b{};
  // Uses the same six-byte number text as EncodeInfArea.
  PutText(b, kAreaNumber, kAreaNumberWidth, util::IntToStr(r.area));
  util::PutU16(b, kMixTotal, r.total);
  util::PutU16(b, kMixPersonal, r.personal);
  util::PutU32(b, kMixFtiOffset, r.ftiOffset);
  return b;
}

// From and To are cut to 36 bytes each. The date text gets 20 bytes, which is room for "MM-DD-YY
// HH:MM:SS" (17 characters).
FtiBytes EncodeFti(const FtiRecord& r) {
  FtiBytes b{};
  PutText(b, kFrom, kFtiNameWidth, r.from);
  PutText(b, kTo, kFtiNameWidth, r.to);
  PutText(b, kSubject, kSubjectKept, r.subject);
  PutText(b, kDate, kDateWidth, r.date);
  util::PutU16(b, kNumber, r.number);
  util::PutU16(b, kReplyTo, r.replyTo);
  util::PutU16(b, kNextReply, r.nextReply);
  // The offset into the .dat file and the text length are 32-bit, while message number, reply
  // links, flags and origin address are 16-bit.
  util::PutU32(b, kDatOffset, r.datOffset);
  util::PutU32(b, kLength, r.length);
  util::PutU16(b, kFlags, r.flags);
  util::PutU16(b, kOrigZone, r.zone);
  util::PutU16(b, kOrigNet, r.net);
  util::PutU16(b, kOrigNode, r.node);
  return b;
}

}  // namespace brim
