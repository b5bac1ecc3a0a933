// Builds QWK reply message files for tests, by the header layout alone
// (offsets written out here, not taken from the door).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "support/posted_messages.h"

namespace brim::test {

struct QwkReply {
  std::string conference = "1";  // the 7-byte field, left-aligned unless given wider
  std::string date = "03-05-00", time = "12:34";
  std::string to = "All", from = "JOE CALLER", subject = "Hi";
  std::string reference;  // offsets 108-115
  std::string blocks;     // offsets 116-121; empty: counted from the text
  char originFlag = ' ';  // offset 127
  std::string text = "Hello\xE3";  // padded with blanks to whole blocks
};

inline void PutField(std::string& block, size_t offset, size_t width, const std::string& text) {
  block.replace(offset, width, (text + std::string(width, ' ')).substr(0, width));
}

inline std::string QwkReplyBlocks(const QwkReply& r) {
  std::string text = r.text;
  if (text.size() % 128) text += std::string(128 - text.size() % 128, ' ');
  std::string h(128, ' ');
  PutField(h, 1, 7, r.conference);
  PutField(h, 8, 8, r.date);
  PutField(h, 16, 5, r.time);
  PutField(h, 21, 25, r.to);
  PutField(h, 46, 25, r.from);
  PutField(h, 71, 25, r.subject);
  PutField(h, 108, 8, r.reference);
  PutField(h, 116, 6, r.blocks.empty() ? std::to_string(text.size() / 128 + 1) : r.blocks);
  h[122] = '\xE1';
  h[123] = h[124] = '\0';
  h[127] = r.originFlag;
  return h + text;
}

// Block 0 (a reader's identification), then every reply.
inline std::string QwkReplyFile(const std::vector<QwkReply>& replies) {
  std::string file = "BRIMTEST" + std::string(120, ' ');
  for (const QwkReply& r : replies) file += QwkReplyBlocks(r);
  return file;
}

}  // namespace brim::test
