// The sysop's local text screen: 80 x 25 cells of (character, attribute),
// a window, a cursor relative to the window and a current attribute, with
// the behaviour of a PC text console (CR, LF, backspace, scrolling inside
// the window). The door renders into it; a Console shows it.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace brim::platform {

inline constexpr int kScreenColumns = 80;
inline constexpr int kScreenRows = 25;

struct Cell {
  uint8_t ch = ' ';
  uint8_t attr = 7;
  bool operator==(const Cell&) const = default;
};

class Screen {
 public:
  Screen() { Reset(); }

  // Whole screen blank in attribute 7, full-screen window, cursor at 1,1.
  void Reset();

  // Window in absolute 1-based columns and rows; the cursor goes to its top
  // left. A window that does not fit the screen is refused.
  void SetWindow(int left, int top, int right, int bottom);
  int WindowLeft() const { return left_; }
  int WindowTop() const { return top_; }
  int WindowRight() const { return right_; }
  int WindowBottom() const { return bottom_; }
  int WindowWidth() const { return right_ - left_ + 1; }
  int WindowHeight() const { return bottom_ - top_ + 1; }

  // Cursor relative to the window, 1-based; out-of-window values are clamped.
  void GotoXY(int column, int row);
  int WhereX() const { return x_; }
  int WhereY() const { return y_; }

  uint8_t Attribute() const { return attr_; }
  void SetAttribute(uint8_t a) { attr_ = a; }

  // Text-console output of one byte: CR to column 1, LF to the next row
  // (scrolling the window at its bottom), BS one column left, BEL nothing
  // (the caller sounds it); everything else is written in the current
  // attribute and the cursor moves on, wrapping and scrolling. A byte written
  // at the bottom right corner of the whole screen does not scroll.
  void Put(uint8_t ch);
  void ClearWindow();     // blanks in the current attribute; cursor to 1,1
  void ClearToEol();      // from the cursor to the window's right edge

  // Absolute 1-based access, for status lines and tests; positions off the
  // screen read as a blank and are not written.
  const Cell& At(int column, int row) const {
    static const Cell kOff{};
    if (column < 1 || column > kScreenColumns || row < 1 || row > kScreenRows) return kOff;
    return cells_[row - 1][column - 1];
  }
  void Set(int column, int row, Cell c) {
    if (column < 1 || column > kScreenColumns || row < 1 || row > kScreenRows) return;
    cells_[row - 1][column - 1] = c;
    dirty_ = true;
  }
  // The characters of an absolute row, for tests and the headless log.
  std::string RowText(int row) const;

  bool dirty() const { return dirty_; }
  void ClearDirty() { dirty_ = false; }

 private:
  void ScrollWindowUp();

  std::array<std::array<Cell, kScreenColumns>, kScreenRows> cells_{};
  int left_ = 1, top_ = 1, right_ = kScreenColumns, bottom_ = kScreenRows;
  int x_ = 1, y_ = 1;
  uint8_t attr_ = 7;
  bool dirty_ = true;
};

}  // namespace brim::platform
