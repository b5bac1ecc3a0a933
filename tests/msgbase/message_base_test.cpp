/*
 * Tests the common MessageBase line reader and appenders through TextOnlyBase, which serves a
 * fixed text and collects appended text in appended. A table of texts and widths checks each line
 * ReadLine returns, its wrap flag, and the end of the text. Separate tests cover the 255-byte cap
 * on a line, ReadVisibleLine's skipping of control lines, and the returns the append methods add.
 */
#include "msgbase/message_base.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "text_only_base.h"

namespace brim {
namespace {

using test::TextOnlyBase;

// Expected line and what LastLineWrapped must report right after it.
struct Line {
  std::string text;
  bool wrapped;
};

struct ReaderCase {
  const char* name;
  std::string text;
  uint16_t width;
  std::vector<Line> lines;  // then an empty line, after which the text has ended
};

class LineReaderTest : public ::testing::TestWithParam<ReaderCase> {};

// Past the listed lines, one more read must give "" and TextEnded must be true, so each case also
// checks that nothing extra is returned.
TEST_P(LineReaderTest, ReadsLinesInOrder) {
  const ReaderCase& c = GetParam();
  TextOnlyBase base(c.text);
  for (size_t i = 0; i < c.lines.size(); ++i) {
    SCOPED_TRACE("line " + std::to_string(i + 1));
    EXPECT_EQ(base.ReadLine(c.width), c.lines[i].text);
    EXPECT_EQ(base.LastLineWrapped(), c.lines[i].wrapped);
  }
  EXPECT_EQ(base.ReadLine(c.width), "");
  EXPECT_TRUE(base.TextEnded());
}

// In this table, soft returns (0x8d) and line feeds are removed, so "ab" and "cd" join into one
// line. A final line without a return is reported as wrapped. A NUL ends the text, so "three" is
// never read and "two" counts as wrapped.
INSTANTIATE_TEST_SUITE_P(
    EdgeCases, LineReaderTest,
    ::testing::Values(
        // The width is tested before the carriage return is looked at.
        ReaderCase{"ExactWidthNoSpace", "abcde\rxyz\r", 5,
                   {{"abcde", true}, {"", false}, {"xyz", false}}},
        ReaderCase{"ExactWidthWithSpace", "ab cd\rxyz\r", 5,
                   {{"ab ", true}, {"cd", false}, {"xyz", false}}},
        ReaderCase{"LongerCutAfterLastSpace", "one two three four\r", 11,
                   {{"one two ", true}, {"three four", false}}},
        ReaderCase{"LongerWithoutSpace", "abcdefghij\r", 4,
                   {{"abcd", true}, {"efgh", true}, {"ij", false}}},
        ReaderCase{"LineFeedsAndSoftReturnsDropped", "ab\x8d\ncd\r\nef\r", 78,
                   {{"abcd", false}, {"ef", false}}},
        ReaderCase{"LastLineWithoutReturn", "first\rlast", 78,
                   {{"first", false}, {"last", true}}},
        ReaderCase{"NulEndsText", std::string("one\rtwo\0three\r", 14), 78,
                   {{"one", false}, {"two", true}}},
        // At most one leading space of a continuation line is dropped.
        ReaderCase{"ContinuationWithTwoSpaces", "abcde  fgh\r", 5,
                   {{"abcde", true}, {" fgh", false}}},
        ReaderCase{"LeadingSpaceKeptAfterReturn", "ab\r  cd\r", 78,
                   {{"ab", false}, {"  cd", false}}},
        ReaderCase{"EmptyText", "", 78, {}}),
    [](const auto& info) { return std::string(info.param.name); });

// The width allows 400, but a line stops at 255 bytes and the remaining 45 come back as the next
// line.
TEST(LineReaderTest, ReturnedLineHoldsAtMost255Bytes) {
  TextOnlyBase base(std::string(300, 'x') + "\r");
  EXPECT_EQ(base.ReadLine(400).size(), 255u);
  EXPECT_EQ(base.ReadLine(400), std::string(45, 'x'));
}

// Lines starting with 0x01 are skipped, but an empty line is returned as "" rather than skipped,
// so the first call stops at the blank line.
TEST(LineReaderTest, VisibleLineSkipsControlLinesButStopsAtEmptyLine) {
  TextOnlyBase base("\x01MSGID: 1:2/3 1\r\x01PID: x\r\rbody\r");
  EXPECT_EQ(base.ReadVisibleLine(78), "");
  EXPECT_EQ(base.ReadVisibleLine(78), "body");

  TextOnlyBase direct("\x01INTL 1:2/3 1:2/4\rhello\r");
  EXPECT_EQ(direct.ReadVisibleLine(78), "hello");
}

// AppendText adds bytes as given, while the other two end with a return, so "ab" and "cd" run
// together on one line.
TEST(LineReaderTest, AppendLineAndControlLineEndWithReturn) {
  TextOnlyBase base("");
  base.AppendText("ab");
  base.AppendLine("cd");
  base.AppendControlLine("\x01PID: x");
  EXPECT_EQ(base.appended, "abcd\r\x01PID: x\r");
}

}  // namespace
}  // namespace brim
