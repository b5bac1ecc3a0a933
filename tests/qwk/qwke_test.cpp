/*
 * Tests the QWK extension helpers: parsing a reader's area change file, recognising control
 * messages and their commands, and moving long From/To/Subject values between header fields and
 * lines at the top of a message's text. Each test calls one parsing or formatting function and
 * compares its whole result.
 */
#include "qwk/qwke.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace brim {
namespace {

using Kind = AreaChange::Kind;

// Area lines match in any case and with any white space, and a bare LF ends a line too. D drops an
// area, while a, pw and g add one. The wk line and the KEYWORD, RESET and empty lines yield no
// change.
TEST(ToDoorText, AreaLinesBecomeChangesAndOtherLinesArePassedOver) {
  const AreaChangeFile f = ParseToDoorText(
      "AREA 1 D\r\nAREA 2 D\r\nAREA 8 a\r\narea\t9 pw\nKEYWORD Brim\r\nRESET 4\r\n"
      "AREA 12 g\r\nAREA 13 wk\r\n\r\n");
  EXPECT_FALSE(f.damaged);
  EXPECT_EQ(f.changes, (std::vector<AreaChange>{{Kind::Drop, 1},
                                                 {Kind::Drop, 2},
                                                 {Kind::Add, 8},
                                                 {Kind::Add, 9},
                                                 {Kind::Add, 12}}));
}

TEST(ToDoorText, ADamagedAreaLineRefusesTheWholeFile) {
  // The bad lines: a non-number, no flags, mixed flags, a negative number, an extra field, and a
  // number too large to hold.
  for (const char* bad : {"AREA x a", "AREA 5", "AREA 5 aD", "AREA -5 a", "AREA 5 a extra",
                          "AREA 99999999999 a"}) {
    SCOPED_TRACE(bad);
    const AreaChangeFile f = ParseToDoorText(std::string("AREA 1 a\r\n") + bad + "\r\n");
    EXPECT_TRUE(f.damaged);
    EXPECT_EQ(f.problem, "line 2 is no area change");
    EXPECT_TRUE(f.changes.empty());
  }
}

TEST(ControlMessages, TheControlNameAndTheCommandInAnyCase) {
  // The padded 25-character to field matches, so trailing blanks are ignored, but the name must
  // match whole: QWKMAIL2 does not.
  EXPECT_TRUE(IsControlMessage("QWKMAIL                  "));
  EXPECT_TRUE(IsControlMessage("qwkmail"));
  EXPECT_FALSE(IsControlMessage("QWKMAIL2"));
  EXPECT_FALSE(IsControlMessage("All"));
  EXPECT_EQ(ControlCommand("ADD                      "), Kind::Add);
  EXPECT_EQ(ControlCommand("drop"), Kind::Drop);
  // Blanks on both sides are trimmed, but anything after the command word makes it unrecognised.
  EXPECT_EQ(ControlCommand(" Reset "), Kind::Reset);
  EXPECT_EQ(ControlCommand("ADD -50"), std::nullopt);
  EXPECT_EQ(ControlCommand("Hello"), std::nullopt);
}

TEST(LongFieldLines, TakenFromTheTopInAnyOrderWithTheEmptyLineAfterThem) {
  struct Case {
    const char* name;
    std::string text, left;
    std::optional<std::string> from, to, subject;
  };
  // Only lines at the very top count; the first line that is no known key ends them. Keys ignore
  // case, the blank after the colon is optional, trailing blanks are trimmed, and Title is read as
  // the subject. A line with no CR stays text, and only one empty line after them is removed.
  const std::vector<Case> cases = {
      {"as readers write them",
       "From: A Long From Name\rTo: A Very Long Sender Name\rSubject: Twenty-six characters here\r"
       "\rText.\r",
       "Text.\r", "A Long From Name", "A Very Long Sender Name", "Twenty-six characters here"},
      {"any order and case, no blank, no empty line", "subject:Topic  \rTO: Someone\rText.\r",
       "Text.\r", std::nullopt, "Someone", "Topic"},
      {"title stands for subject", "Title: A title\r\rText.\r", "Text.\r", std::nullopt,
       std::nullopt, "A title"},
      {"further down is text", "Hello\rTo: Someone\r", "Hello\rTo: Someone\r", {}, {}, {}},
      {"no line end: text", "To: Someone", "To: Someone", {}, {}, {}},
      {"one empty line only", "To: Someone\r\r\rText\r", "\rText\r", {}, "Someone", {}},
      {"other keys end them", "To: Someone\rCc: Other\r", "Cc: Other\r", {}, "Someone", {}},
      {"plain text", "Just text\r", "Just text\r", {}, {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string text = c.text;
    const LongFields f = TakeLongFieldLines(text);
    EXPECT_EQ(text, c.left);
    EXPECT_EQ(f.from, c.from);
    EXPECT_EQ(f.to, c.to);
    EXPECT_EQ(f.subject, c.subject);
  }
}

TEST(LongFieldLines, OnlyValuesLongerThanTheirFieldsGetALine) {
  const std::string s25(25, 's'), s26(26, 's');
  // The last argument is the field width. A value of exactly 25 characters fits, so no line is
  // written.
  EXPECT_EQ(LongFieldLines(s25, s25, s25, 25), "");
  // Only from and subject exceed 25, so only they get lines; a further E3 gives the empty line
  // after them.
  EXPECT_EQ(LongFieldLines(s26, "To", s26, 25),
            "From: " + s26 + "\xE3" + "Subject: " + s26 + "\xE3\xE3");
}

}  // namespace
}  // namespace brim
