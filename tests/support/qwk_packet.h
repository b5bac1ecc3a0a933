// Reads a QWK "messages.dat" for tests, by the block layout alone (offsets
// written out here, not taken from the writer): every message's header
// fields and its text bytes, checked for block-count consistency.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "support/le_fields.h"

namespace brim::test {

struct QwkMessage {
  char status = ' ';
  std::string number, date, time, to, from, subject;  // fields as stored, blanks included
  uint32_t blocks = 0;
  uint16_t conference = 0;
  std::string text;  // every text block, padding included
};

inline std::string TrimRight(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

// The text up to its last 0xE3 (the padding after it dropped).
inline std::string QwkLines(const std::string& text) {
  const size_t end = text.find_last_of('\xE3');
  return end == std::string::npos ? std::string() : text.substr(0, end + 1);
}

// Fails the test (and stops reading) on a block count that runs past the
// file or a header that is not marked active.
inline std::vector<QwkMessage> ReadQwkMessages(const std::string& file) {
  std::vector<QwkMessage> out;
  EXPECT_EQ(file.size() % 128, 0u);
  size_t pos = 128;  // block 0 is the banner
  while (pos + 128 <= file.size()) {
    const std::string h = file.substr(pos, 128);
    QwkMessage m;
    m.status = h[0];
    m.number = h.substr(1, 7);
    m.date = h.substr(8, 8);
    m.time = h.substr(16, 5);
    m.to = h.substr(21, 25);
    m.from = h.substr(46, 25);
    m.subject = h.substr(71, 25);
    m.blocks = static_cast<uint32_t>(std::stoul(h.substr(116, 6)));
    m.conference = U16At(h, 123);
    EXPECT_EQ(static_cast<uint8_t>(h[122]), 0xE1);
    EXPECT_EQ(h.substr(96, 20), std::string(20, ' '));
    EXPECT_EQ(h.substr(125, 3), "   ");
    if (m.blocks < 2 || pos + size_t{m.blocks} * 128 > file.size()) {
      ADD_FAILURE() << "block count " << m.blocks << " at " << pos;
      break;
    }
    m.text = file.substr(pos + 128, (size_t{m.blocks} - 1) * 128);
    pos += size_t{m.blocks} * 128;
    out.push_back(std::move(m));
  }
  return out;
}

}  // namespace brim::test
