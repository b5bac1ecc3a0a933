/*
 * Checks how QWK records fill 128-byte blocks: a message header encoded from a QwkHeader with each
 * field at a fixed offset and cut or blank-padded to its width, the banner block, and how many
 * blocks a text of a given length needs. The header tests encode SampleHeader, changed where a
 * case needs it, and compare the whole block or slices of it.
 */
#include "qwk/qwk_records.h"

#include <gtest/gtest.h>

#include <string>

namespace brim {
namespace {

std::string AsText(const QwkBlock& b) { return std::string(b.begin(), b.end()); }

std::string Blanks(size_t n) { return std::string(n, ' '); }

QwkHeader SampleHeader() {
  QwkHeader h;
  h.isPrivate = true;
  h.number = 1234;
  h.date = "03-01-00";
  h.time = "18:40:12";  // a Squish time; five characters fit
  h.to = "SYSOP";
  h.from = "Jane Caller";
  h.subject = "Your mail";
  h.blocks = 3;
  h.conference = 2;
  return h;
}

// Offsets: status 0, number 1-7, date 8-15, time 16-20, To 21-45, From 46-70, Subject 71-95,
// twelve blanks at 96 and eight at 108, block count 116-121, byte 0xE1 at 122, conference as two
// bytes low first at 123, three blanks to 127.
TEST(QwkHeaderBlock, EveryFieldAtItsOffset) {
  // Written field by field from the header table.
  const std::string expected = std::string("*") + "1234   " + "03-01-00" + "18:40" +
                               "SYSOP" + Blanks(20) + "Jane Caller" + Blanks(14) + "Your mail" +
                               Blanks(16) + Blanks(12) + Blanks(8) + "3     " + "\xE1" +
                               std::string("\x02\x00", 2) + Blanks(3);
  ASSERT_EQ(expected.size(), 128u);
  EXPECT_EQ(AsText(EncodeQwkHeader(SampleHeader())), expected);
}

TEST(QwkHeaderBlock, LongNamesAreCutWithoutTouchingTheirNeighbours) {
  QwkHeader h = SampleHeader();
  h.isPrivate = false;
  h.to = "ABCDEFGHIJKLMNOPQRSTUVWXYZ1234";  // 30 characters
  h.subject = "A subject that goes on and on";
  // Values too wide for their field keep their leading digits: 98765432 in seven places is
  // 9876543, 1234567 in six is 123456; conference 0x0105 is written low byte first, 05 then 01.
  h.number = 98765432;                       // wider than its field
  h.blocks = 1234567;
  h.conference = 0x0105;
  const std::string b = AsText(EncodeQwkHeader(h));
  EXPECT_EQ(b.substr(0, 1), " ");
  EXPECT_EQ(b.substr(1, 7), "9876543");
  EXPECT_EQ(b.substr(21, 25), "ABCDEFGHIJKLMNOPQRSTUVWXY");
  EXPECT_EQ(b.substr(46, 25), "Jane Caller" + Blanks(14));
  EXPECT_EQ(b.substr(71, 25), "A subject that goes on an");
  EXPECT_EQ(b.substr(96, 20), Blanks(20));
  EXPECT_EQ(b.substr(116, 6), "123456");
  EXPECT_EQ(b.substr(122, 6), std::string("\xE1\x05\x01   ", 6));
}

TEST(QwkHeaderBlock, ShortDateAndTimeAreBlankPadded) {
  QwkHeader h = SampleHeader();
  h.date = "1-2-00";
  h.time = "";
  const std::string b = AsText(EncodeQwkHeader(h));
  EXPECT_EQ(b.substr(8, 13), "1-2-00" + Blanks(7));
}

TEST(QwkBannerBlock, BannerThenBlanks) {
  EXPECT_EQ(AsText(QwkBannerBlock()),
            "Produced by Qmail...Copyright (c) 1987 by Sparkware.  All Rights Reserved" +
                Blanks(55));
}

TEST(QwkBlockCount, HeaderPlusTextBlocks) {
  struct Case {
    size_t length;
    uint32_t blocks;
  };
  // From 128 bytes on, the count is one header plus length/128 rounded up, e.g. 20000 gives 1 +
  // 157 = 158; length 0 gives one text block, and 1 to 127 give two.
  const Case cases[] = {
      {0, 2},   {1, 3},   {127, 3},  // under one block: two text blocks
      {128, 2}, {129, 3}, {255, 3}, {256, 3}, {257, 4}, {20000, 158},
  };
  for (const Case& c : cases) EXPECT_EQ(QwkBlockCount(c.length), c.blocks) << c.length;
}

}  // namespace
}  // namespace brim
