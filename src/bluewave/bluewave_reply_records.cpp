/*
 * Decodes the fixed-layout header and records of both control-file forms into UplHeader and
 * ReplyRecord values. Both record forms share the sender, recipient and subject at the same
 * offsets. After that the ".upl" record holds the destination, attributes, written time and reply
 * link, and the ".upi" record holds only the written time, before the text file name and the tag.
 */
#include "bluewave/bluewave_reply_records.h"

#include <span>

#include "util/bytes.h"

namespace brim {

namespace {

// .upl header: each text runs at most to the next field.
constexpr size_t kReaderName = 32, kReaderNameWidth = 80;
// Reader name 32..111; login name 116..159; alias 160..203; each gap up to the next offset is not
// read.
constexpr size_t kLoginName = 116, kAlias = 160, kHeaderNameWidth = 44;
// 256 - 204 = 52, so the tear line runs to the header's end.
constexpr size_t kTearLine = 204, kTearLineWidth = bw::kUplHeaderSize - kTearLine;

// Both record forms begin alike.
constexpr size_t kFrom = 0, kTo = 36, kNameWidth = 36;
constexpr size_t kSubject = 72, kSubjectWidth = 72;
constexpr size_t kFileWidth = 13, kTagWidth = 21;

// .upl record.
constexpr size_t kDestZone = 144, kDestNet = 146, kDestNode = 148, kDestPoint = 150;
constexpr size_t kAttributes = 152, kNetmailAttributes = 154;
constexpr size_t kUplWritten = 156, kUplReplyTo = 160;
constexpr size_t kUplTextFile = 164, kUplTag = 177;

// .upi record.
constexpr size_t kUpiWritten = 144, kUpiTextFile = 148, kUpiTag = 161;

// The caller's offset plus width must lie inside `b`; no bound is checked here.
std::string Text(std::span<const uint8_t> b, size_t offset, size_t width) {
  return util::FieldToString(b.data() + offset, width);
}

void DecodeCommon(std::span<const uint8_t> b, ReplyRecord& r) {
  r.from = Text(b, kFrom, kNameWidth);
  r.to = Text(b, kTo, kNameWidth);
  r.subject = Text(b, kSubject, kSubjectWidth);
}

}  // namespace

UplHeader DecodeUplHeader(const UplHeaderBytes& b) {
  UplHeader h;
  h.readerName = Text(b, kReaderName, kReaderNameWidth);
  h.loginName = Text(b, kLoginName, kHeaderNameWidth);
  h.alias = Text(b, kAlias, kHeaderNameWidth);
  h.tearLine = Text(b, kTearLine, kTearLineWidth);
  return h;
}

ReplyRecord DecodeUplRecord(const UplRecordBytes& b) {
  ReplyRecord r;
  DecodeCommon(b, r);
  r.dest = {util::GetU16(b, kDestZone), util::GetU16(b, kDestNet), util::GetU16(b, kDestNode),
            util::GetU16(b, kDestPoint)};
  r.attributes = util::GetU16(b, kAttributes);
  r.netmailAttributes = util::GetU16(b, kNetmailAttributes);
  r.written = util::GetI32(b, kUplWritten);
  r.replyTo = util::GetI32(b, kUplReplyTo);
  r.textFile = Text(b, kUplTextFile, kFileWidth);
  r.tag = Text(b, kUplTag, kTagWidth);
  return r;
}

ReplyRecord DecodeUpiRecord(const UpiRecordBytes& b) {
  ReplyRecord r;
  DecodeCommon(b, r);
  // In ".upi" the written time follows the subject directly: 72 + 72 = 144.
  r.written = util::GetI32(b, kUpiWritten);
  r.textFile = Text(b, kUpiTextFile, kFileWidth);
  r.tag = Text(b, kUpiTag, kTagWidth);
  return r;
}

}  // namespace brim
