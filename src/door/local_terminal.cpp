/*
 * Renders bytes onto a Screen with a three-state parser kept in LocalTerminalState. Normal draws
 * bytes, ESC moves to AfterEsc and "[" moves to Sequence, where digits and semicolons collect
 * until a final byte runs a command. Because the state outlives each call, a sequence may arrive
 * split across any number of calls. Parameters turns the collected text into numbers, and
 * RunCommand maps them onto Screen moves, clears and colours.
 */
#include "door/local_terminal.h"

#include <algorithm>
#include <string_view>
#include <vector>

#include "door/terminal.h"
#include "platform/screen.h"

namespace brim {
namespace {

using Mode = LocalTerminalState::Mode;
constexpr size_t kMaxParams = 255;
// ANSI colour order (black, red, green, yellow, blue, magenta, cyan, white)
// to PC colour numbers.
constexpr uint8_t kAnsiToPc[8] = {0, 4, 2, 6, 1, 5, 3, 7};

// Splits on ";" into numbers, and an empty field reads 0. So "" gives {0} and "5;;" gives {5,0,0},
// and there is always at least one value.
std::vector<int> Parameters(std::string_view text) {
  std::vector<int> values(1, 0);
  for (char c : text) {
    if (c == ';') {
      values.push_back(0);
    } else if (values.back() < 10000) {  // large enough for any screen; no overflow
      values.back() = values.back() * 10 + (c - '0');
    }
  }
  return values;
}

// Applies each parameter in turn to the text-mode attribute byte: bits 0-2 are the foreground, bit
// 3 bright, bits 4-6 the background and bit 7 blink. Any number not listed leaves it as it is.
void SetAttributes(platform::Screen& screen, const std::vector<int>& values) {
  for (int p : values) {
    uint8_t a = screen.Attribute();
    if (p == 0) {
      a = 7;
    } else if (p == 1) {
      a |= 0x08;
    } else if (p == 5) {
      a |= 0x80;
    } else if (p == 7) {
      // Reverse drops bright first, then swaps foreground and background and keeps blink. For
      // example, 0x1E becomes 0x16, then text 6 and back 1 give 0x61.
      a &= ~0x08;
      const uint8_t text = a & 0x07, back = (a >> 4) & 0x07;
      a = static_cast<uint8_t>((a & 0x88) | (text << 4) | back);
    } else if (p >= 30 && p <= 37) {
      a = static_cast<uint8_t>((a & ~0x07) | kAnsiToPc[p - 30]);
    } else if (p >= 40 && p <= 47) {
      a = static_cast<uint8_t>((a & ~0x70) | (kAnsiToPc[p - 40] << 4));
    }
    screen.SetAttribute(a);
  }
}

// Runs the command of a final byte; false when the byte ends no command.
bool RunCommand(platform::Screen& screen, LocalTerminalState& state, uint8_t final) {
  const std::vector<int> p = Parameters(state.params);
  // A count of 0, or none at all, moves by one.
  const int n = std::max(p[0], 1);
  const int x = screen.WhereX(), y = screen.WhereY();
  switch (final) {
    case 'H':
    case 'f': {
      // Row comes first, then column, and a missing or 0 value clamps to 1. For example, ESC[;5H
      // reads {0,5} and goes to row 1, column 5.
      const int row = std::clamp(p[0], 1, platform::kScreenRows);
      const int column = std::clamp(p.size() > 1 ? p[1] : 0, 1, platform::kScreenColumns);
      screen.GotoXY(column, row);
      return true;
    }
    case 'A':
      screen.GotoXY(x, std::max(y - n, 1));
      return true;
    case 'B':
      screen.GotoXY(x, std::min(y + n, platform::kScreenRows));
      return true;
    case 'C':
      screen.GotoXY(std::min(x + n, platform::kScreenColumns), y);
      return true;
    case 'D':
      screen.GotoXY(std::max(x - n, 1), y);
      return true;
    case 'J':
      screen.ClearWindow();
      return true;
    case 'K':
      screen.ClearToEol();
      return true;
    case 'm':
      SetAttributes(screen, p);
      return true;
    case 's':
      state.savedColumn = x;
      state.savedRow = y;
      return true;
    case 'u':
      // Before any save, both saved values are still 0, and they go to GotoXY as they stand.
      screen.GotoXY(state.savedColumn, state.savedRow);
      return true;
    default:
      return false;
  }
}

}  // namespace

void LocalTerminal(platform::Screen& screen, LocalTerminalState& state, uint8_t b) {
  switch (state.mode) {
    case Mode::Normal:
      if (b == 9) {
        // Tab moves to the next multiple of 8: column 5 goes to 8, and column 8 goes to 16.
        screen.GotoXY((screen.WhereX() / 8 + 1) * 8, screen.WhereY());
      } else if (b == 12) {
        screen.ClearWindow();
      } else if (b == 27) {
        state.mode = Mode::AfterEsc;
      } else {
        screen.Put(b);
      }
      return;
    case Mode::AfterEsc:
      // The byte after ESC is never drawn; only "[" starts a sequence.
      state.mode = b == '[' ? Mode::Sequence : Mode::Normal;
      state.params.clear();
      return;
    case Mode::Sequence:
      if ((b >= '0' && b <= '9') || b == ';') {
        // Past 255 characters, extra digits are dropped, but the sequence still runs when its
        // final byte comes.
        if (state.params.size() < kMaxParams) state.params += static_cast<char>(b);
        return;
      }
      // Any other byte ends the sequence whether RunCommand knows it or not, so an unknown final
      // byte is consumed and not drawn.
      RunCommand(screen, state, b);
      state.mode = Mode::Normal;
      state.params.clear();
      return;
  }
}

void LocalTerminal(Terminal& term, uint8_t b) {
  // A 7 rings only in Normal mode, where it then also goes to Put. Inside a sequence it is a final
  // byte and rings nothing.
  if (b == 7 && term.rt.terminal.mode == Mode::Normal) term.os.console.Bell();
  LocalTerminal(term.screen, term.rt.terminal, b);
}

}  // namespace brim
