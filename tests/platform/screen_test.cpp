#include "platform/screen.h"

#include <gtest/gtest.h>

#include <string>

namespace brim::platform {
namespace {

void Write(Screen& s, std::string_view text) {
  for (char c : text) s.Put(static_cast<uint8_t>(c));
}

TEST(Screen, TextConsoleControls) {
  Screen s;
  Write(s, "abc\rX\nY\bZ\a");
  EXPECT_EQ(s.RowText(1).substr(0, 4), "Xbc ");
  EXPECT_EQ(s.RowText(2).substr(0, 3), " Z ");  // LF keeps the column; BS steps back
  EXPECT_EQ(s.WhereX(), 3);
  Write(s, "\r\b\b");
  EXPECT_EQ(s.WhereX(), 1);  // backspace stops at column 1
}

TEST(Screen, WrapsAndScrollsInsideTheWindow) {
  Screen s;
  s.Set(1, 25, Cell{'S', 0x1F});  // a status line below the window
  s.SetWindow(1, 1, 80, 23);
  Write(s, "first");
  s.GotoXY(79, 23);
  s.SetAttribute(0x1E);
  Write(s, "ABC");
  EXPECT_EQ(s.RowText(22).substr(78, 2), "AB");  // scrolled up one row
  EXPECT_EQ(s.RowText(23).substr(0, 2), "C ");
  EXPECT_EQ(s.At(2, 23).attr, 0x1E);             // new row in the current attribute
  EXPECT_EQ(s.RowText(1).substr(0, 5), std::string(5, ' '));
  EXPECT_EQ(s.At(1, 25), (Cell{'S', 0x1F}));     // outside the window: untouched
  EXPECT_EQ(s.WhereX(), 2);
  EXPECT_EQ(s.WhereY(), 23);
}

TEST(Screen, BottomRightCornerOfTheScreenDoesNotScroll) {
  Screen s;
  Write(s, "top");
  s.GotoXY(80, 25);
  Write(s, "XY");
  EXPECT_EQ(s.At(80, 25).ch, 'Y');
  EXPECT_EQ(s.RowText(1).substr(0, 3), "top");
}

TEST(Screen, ClearsAndClamps) {
  Screen s;
  Write(s, "0123456789");
  s.GotoXY(4, 1);
  s.SetAttribute(0x20);
  s.ClearToEol();
  EXPECT_EQ(s.RowText(1).substr(0, 5), "012  ");
  EXPECT_EQ(s.At(80, 1).attr, 0x20);
  s.GotoXY(0, 99);
  EXPECT_EQ(s.WhereX(), 1);
  EXPECT_EQ(s.WhereY(), 25);
  s.SetWindow(10, 5, 20, 8);
  s.GotoXY(50, 50);
  EXPECT_EQ(s.WhereX(), 11);
  EXPECT_EQ(s.WhereY(), 4);
  s.ClearWindow();
  EXPECT_EQ(s.At(10, 5).attr, 0x20);
  EXPECT_EQ(s.At(9, 5).attr, 0x07);
  s.SetWindow(0, 1, 90, 25);  // refused
  EXPECT_EQ(s.WindowLeft(), 10);
  EXPECT_EQ(s.At(0, 0), Cell{});
  s.Set(81, 1, Cell{'x', 1});  // off the screen: ignored
}

}  // namespace
}  // namespace brim::platform
