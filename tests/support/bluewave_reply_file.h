// Builds Blue Wave reply control files for tests, by the layouts alone
// (offsets written out here, not taken from the door): the newer ".upl"
// (256-byte header, 320-byte records) and the older ".upi" (55-byte
// header, 184-byte records), and the reader's area lists ".olc" and
// ".pdq". Texts are NUL-terminated within their fields.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "support/le_fields.h"

namespace brim::test {

struct BwReply {
  std::string from = "JOE CALLER", to = "All", subject = "Hi";
  uint16_t zone = 0, net = 0, node = 0, point = 0;  // destination (.upl only)
  uint16_t attributes = 0, netmailAttributes = 0;   // .upl only
  uint32_t written = 952259696;                     // 2000-03-05 12:34:56
  uint32_t replyTo = 0;                             // .upl only
  std::string textFile = "REPLY.001";
  std::string tag = "ONE";
};

struct BwUplHeader {
  std::string readerName = "Test Reader", loginName = "JOE CALLER", alias = "Joe";
  std::string tearLine;
};

inline void PutText(std::string& b, size_t offset, size_t width, const std::string& text) {
  b.replace(offset, std::min(width, text.size()), text.substr(0, width));
}

inline std::string UplRecord(const BwReply& r) {
  std::string b(320, '\0');
  PutText(b, 0, 36, r.from);
  PutText(b, 36, 36, r.to);
  PutText(b, 72, 72, r.subject);
  PutLe(b, 144, r.zone, 2);
  PutLe(b, 146, r.net, 2);
  PutLe(b, 148, r.node, 2);
  PutLe(b, 150, r.point, 2);
  PutLe(b, 152, r.attributes, 2);
  PutLe(b, 154, r.netmailAttributes, 2);
  PutLe(b, 156, r.written, 4);
  PutLe(b, 160, r.replyTo, 4);
  PutText(b, 164, 13, r.textFile);
  PutText(b, 177, 21, r.tag);
  return b;
}

inline std::string UplFile(const std::vector<BwReply>& replies, const BwUplHeader& h = {}) {
  std::string b(256, '\0');
  PutText(b, 32, 80, h.readerName);
  PutText(b, 116, 44, h.loginName);
  PutText(b, 160, 44, h.alias);
  PutText(b, 204, 52, h.tearLine);
  for (const BwReply& r : replies) b += UplRecord(r);
  return b;
}

inline std::string UpiRecord(const BwReply& r) {
  std::string b(184, '\0');
  PutText(b, 0, 36, r.from);
  PutText(b, 36, 36, r.to);
  PutText(b, 72, 72, r.subject);
  PutLe(b, 144, r.written, 4);
  PutText(b, 148, 13, r.textFile);
  PutText(b, 161, 21, r.tag);
  return b;
}

inline std::string UpiFile(const std::vector<BwReply>& replies) {
  std::string b(55, '\0');
  for (const BwReply& r : replies) b += UpiRecord(r);
  return b;
}

// The reader's area list as MultiMail writes it for format version 3: the
// global section, then one section per area wanted, CR LF line ends.
inline std::string OlcFile(const std::vector<std::string>& tags) {
  std::string text = "[Global Mail Host Configuration]\r\nAreaChanges = ON\r\n\r\n";
  for (const std::string& tag : tags) text += "[" + tag + "]\r\nScan = ALL\r\n\r\n";
  return text;
}

// The older binary form: a 678-byte header with the flags word at 676
// (0x0004: area changes), then one NUL-padded 21-byte tag per area.
inline std::string PdqFile(uint16_t flags, const std::vector<std::string>& tags) {
  std::string b(678, '\0');
  PutLe(b, 676, flags, 2);
  for (const std::string& tag : tags) {
    std::string record(21, '\0');
    PutText(record, 0, 21, tag);
    b += record;
  }
  return b;
}

}  // namespace brim::test
