/*
 * Keeps the 80 x 25 cells of the local screen, with every operation turning the window-relative
 * cursor into absolute 1-based positions and then into 0-based array indices (hence the -1s). Put
 * is the path text takes; SetWindow and GotoXY bound the cursor that Put, ClearToEol and
 * ClearWindow use, and any change to the cells sets dirty_ so that a console knows to redraw.
 */
#include "platform/screen.h"

#include <algorithm>

namespace brim::platform {

void Screen::Reset() {
  for (auto& row : cells_) row.fill(Cell{' ', 7});
  left_ = 1, top_ = 1, right_ = kScreenColumns, bottom_ = kScreenRows;
  x_ = 1, y_ = 1;
  attr_ = 7;
  dirty_ = true;
}

void Screen::SetWindow(int left, int top, int right, int bottom) {
  // An impossible window is refused, as a text console does.
  if (left < 1 || top < 1 || right > kScreenColumns || bottom > kScreenRows || left > right ||
      top > bottom)
    return;
  left_ = left, top_ = top, right_ = right, bottom_ = bottom;
  x_ = 1, y_ = 1;
}

void Screen::GotoXY(int column, int row) {
  x_ = std::clamp(column, 1, WindowWidth());
  y_ = std::clamp(row, 1, WindowHeight());
}

void Screen::ScrollWindowUp() {
  // Each window row takes the one below it, only within the window's columns; cells_[r - 1] is row
  // r and cells_[r] is row r + 1.
  for (int r = top_; r < bottom_; ++r)
    for (int c = left_; c <= right_; ++c) cells_[r - 1][c - 1] = cells_[r][c - 1];
  // The freed bottom row is blanked in the current attribute.
  for (int c = left_; c <= right_; ++c) cells_[bottom_ - 1][c - 1] = Cell{' ', attr_};
  dirty_ = true;
}

void Screen::Put(uint8_t ch) {
  switch (ch) {
    case '\r':
      x_ = 1;
      return;
    case '\n':
      // At the window's last row a line feed scrolls instead of moving, so the cursor stays on the
      // bottom row.
      if (y_ < WindowHeight())
        ++y_;
      else
        ScrollWindowUp();
      return;
    case 8:
      if (x_ > 1) --x_;
      return;
    case 7:
      return;
    default:
      break;
  }
  // Window left 11, top 5 and cursor 3,2 give column 13, row 6, stored at cells_[5][12].
  const int column = left_ + x_ - 1;
  const int row = top_ + y_ - 1;
  cells_[row - 1][column - 1] = Cell{ch, attr_};
  dirty_ = true;
  // The last cell of the screen takes a byte without scrolling everything.
  if (column == kScreenColumns && row == kScreenRows) return;
  if (x_ < WindowWidth()) {
    ++x_;
    return;
  }
  x_ = 1;
  if (y_ < WindowHeight())
    ++y_;
  else
    ScrollWindowUp();
}

void Screen::ClearWindow() {
  for (int r = top_; r <= bottom_; ++r)
    for (int c = left_; c <= right_; ++c) cells_[r - 1][c - 1] = Cell{' ', attr_};
  x_ = 1, y_ = 1;
  dirty_ = true;
}

void Screen::ClearToEol() {
  const int row = top_ + y_ - 1;
  for (int c = left_ + x_ - 1; c <= right_; ++c) cells_[row - 1][c - 1] = Cell{' ', attr_};
  dirty_ = true;
}

std::string Screen::RowText(int row) const {
  std::string text;
  if (row < 1 || row > kScreenRows) return text;
  for (const Cell& c : cells_[row - 1]) text += static_cast<char>(c.ch);
  return text;
}

}  // namespace brim::platform
