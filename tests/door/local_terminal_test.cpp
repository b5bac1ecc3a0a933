/*
 * Tests LocalTerminal, which takes one byte per call, ANSI escape sequences included, and applies
 * it to a platform::Screen. Partly read sequences are kept in LocalTerminalState between calls.
 * The Terminal helper feeds strings byte by byte, so every sequence goes through that state. The
 * tests cover cursor moves inside the full screen or a 23-row window, attribute changes, clears,
 * and sequences dropped without output. They also check that random input keeps the cursor inside
 * the window and bounds the parameter list.
 */
#include "door/local_terminal.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "platform/screen.h"

namespace brim {
namespace {

struct Terminal {
  platform::Screen screen;
  LocalTerminalState state;
  void Feed(std::string_view bytes) {
    for (char c : bytes) LocalTerminal(screen, state, static_cast<uint8_t>(c));
  }
};

// Columns and rows count from 1 within the current window.
struct Case {
  const char* name;
  bool statusLine;  // window rows 1-23
  int startColumn, startRow;
  std::string bytes;
  int column, row;  // cursor afterwards, relative to the window
};

// Traced from the rows: a zero or missing count acts as 1, and every move stops at the window's
// edges. A tab goes to the next multiple of 8 (3 to 8, 8 to 16). Restoring before any save homes
// the cursor, and an unknown final byte is dropped. Every case ends in Normal mode.
TEST(LocalTerminal, CursorCommands) {
  const Case cases[] = {
      {"position", false, 1, 1, "\x1b[5;10H", 10, 5},
      {"f is H", false, 1, 1, "\x1b[5;10f", 10, 5},
      {"home", false, 30, 12, "\x1b[H", 1, 1},
      {"zeros are ones", false, 30, 12, "\x1b[0;0H", 1, 1},
      {"beyond the screen", false, 1, 1, "\x1b[40;100H", 80, 25},
      {"beyond the status window", true, 1, 1, "\x1b[40;100H", 80, 23},
      {"right stops at 80", false, 10, 3, "\x1b[200C", 80, 3},
      {"left stops at 1", false, 1, 3, "\x1b[D", 1, 3},
      {"left by n", false, 10, 3, "\x1b[4D", 6, 3},
      {"up without count is 1", false, 10, 3, "\x1b[A", 10, 2},
      {"up stops at 1", false, 10, 3, "\x1b[9A", 10, 1},
      {"down stops at window", true, 10, 20, "\x1b[9B", 10, 23},
      {"down zero is one", false, 10, 20, "\x1b[0B", 10, 21},
      {"tab from 3", false, 3, 1, "\t", 8, 1},
      {"tab from 8", false, 8, 1, "\t", 16, 1},
      {"save and restore", false, 7, 4, "\x1b[s\x1b[20;20H\x1b[u", 7, 4},
      {"restore before save", false, 7, 4, "\x1b[u", 1, 1},
      {"unknown final drops", false, 7, 4, "\x1b[5Z", 7, 4},
  };
  for (const Case& c : cases) {
    Terminal t;
    if (c.statusLine) t.screen.SetWindow(1, 1, 80, 23);
    t.screen.GotoXY(c.startColumn, c.startRow);
    t.Feed(c.bytes);
    EXPECT_EQ(t.screen.WhereX(), c.column) << c.name;
    EXPECT_EQ(t.screen.WhereY(), c.row) << c.name;
    EXPECT_EQ(t.state.mode, LocalTerminalState::Mode::Normal) << c.name;
    // No byte of a sequence may show as text on the row where the cursor started.
    EXPECT_EQ(t.screen.RowText(c.startRow).find_first_not_of(' '),
              std::string::npos)
        << c.name << ": nothing shown";
  }
}

// Attributes use the PC layout: foreground in the low nibble with bit 3 bright, background in the
// high nibble with bit 7 blink. ANSI colour numbers map to PC order, so 34 blue gives 1 and 31 red
// gives 4. 0;1;5;34;47 builds 0x80 + 0x70 + 0x08 + 0x01 = 0xF9. An empty list or a lone ";" resets
// to 0x07, and 2, 38 and 49 change nothing.
TEST(LocalTerminal, Attributes) {
  const struct {
    std::string bytes;
    uint8_t start, attribute;
  } cases[] = {
      {"\x1b[1;33m", 0x07, 0x0E},
      {"\x1b[0;1;5;34;47m", 0x07, 0xF9},
      {"\x1b[m", 0x1E, 0x07},
      {"\x1b[;m", 0x1E, 0x07},
      {"\x1b[31m", 0x0F, 0x0C},  // the bright bit stays
      {"\x1b[44m", 0x0F, 0x1F},
      {"\x1b[7m", 0x9E, 0xE1},   // bright cleared, colours swapped, blink kept
      {"\x1b[2;38;49m", 0x07, 0x07},
  };
  for (const auto& c : cases) {
    Terminal t;
    t.screen.SetAttribute(c.start);
    t.Feed(c.bytes);
    EXPECT_EQ(t.screen.Attribute(), c.attribute) << c.bytes.substr(1);
  }
}

TEST(LocalTerminal, ClearsAndDroppedSequences) {
  Terminal t;
  t.Feed("one\r\ntwo");
  // 2J blanks the screen and brings the cursor back to column 1.
  t.Feed("\x1b[2J");
  EXPECT_EQ(t.screen.RowText(1).find_first_not_of(' '), std::string::npos);
  EXPECT_EQ(t.screen.WhereX(), 1);

  // Three left from column 7 lands on column 4, and K blanks from there to the end of the row.
  t.Feed("abcdef\x1b[3D\x1b[K");
  EXPECT_EQ(t.screen.RowText(1).substr(0, 6), "abc   ");
  t.Feed("\x1b[J");
  EXPECT_EQ(t.screen.RowText(1).substr(0, 3), "   ");

  Terminal q;
  q.Feed("\x1b[?7h");  // "?" drops the sequence; the rest is text
  EXPECT_EQ(q.screen.RowText(1).substr(0, 3), "7h ");

  Terminal e;
  e.Feed("\x1bXY");  // ESC and a byte other than "[" show neither
  EXPECT_EQ(e.screen.RowText(1).substr(0, 2), "Y ");

  Terminal ff;
  // Form feed (0x0C) clears the screen.
  ff.Feed("abc\x0c");
  EXPECT_EQ(ff.screen.RowText(1).substr(0, 3), "   ");
}

// A character in column 80 of row 25 leaves the screen unscrolled, so row 1 still reads "top".
TEST(LocalTerminal, BottomRightCornerDoesNotScroll) {
  Terminal t;
  t.Feed("top");
  t.Feed("\x1b[25;80HX");
  EXPECT_EQ(t.screen.At(80, 25).ch, 'X');
  EXPECT_EQ(t.screen.RowText(1).substr(0, 3), "top");
}

// In every other round the window is 23 rows. One byte in four is any value, and the rest come
// from sequence bytes and control characters. After every byte the cursor must lie within the
// window and at most 255 parameters may be held.
TEST(LocalTerminal, RandomBytesStayOnTheScreen) {
  std::mt19937 random(1234);
  for (int round = 0; round < 200; ++round) {
    Terminal t;
    if (round % 2) t.screen.SetWindow(1, 1, 80, 23);
    std::uniform_int_distribution<int> length(0, 3000), byte(0, 255), pick(0, 3);
    const std::string alphabet = "\x1b[0123456789;HfABCDJKmsu?\t\x0c\r\n\x08";
    std::uniform_int_distribution<size_t> from(0, alphabet.size() - 1);
    const int n = length(random);
    for (int i = 0; i < n; ++i) {
      const uint8_t b = pick(random) == 0 ? static_cast<uint8_t>(byte(random))
                                          : static_cast<uint8_t>(alphabet[from(random)]);
      LocalTerminal(t.screen, t.state, b);
      ASSERT_GE(t.screen.WhereX(), 1);
      ASSERT_LE(t.screen.WhereX(), t.screen.WindowWidth());
      ASSERT_GE(t.screen.WhereY(), 1);
      ASSERT_LE(t.screen.WhereY(), t.screen.WindowHeight());
      ASSERT_LE(t.state.params.size(), 255u);
    }
  }
}

}  // namespace
}  // namespace brim
