// The terminal console of local sessions: the screen cells drawn with
// ncurses, the terminal's keys read raw and turned into PC keys.
#define NCURSES_WIDECHAR 1
#include <langinfo.h>
#include <ncursesw/curses.h>
#include <unistd.h>

#include <clocale>
#include <cstring>
#include <deque>
#include <string>

#include "platform/console.h"
#include "platform/cp437.h"
#include "platform/screen.h"

namespace brim::platform {
namespace {

// PC colour numbers 0-7 to curses colours.
constexpr short kCursesColour[8] = {COLOR_BLACK, COLOR_BLUE,    COLOR_GREEN,  COLOR_CYAN,
                                    COLOR_RED,   COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE};

// Alt+letter scan codes of the PC keyboard, "a" to "z".
constexpr uint8_t kAltLetter[26] = {30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50,
                                    49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44};

// Encodes by range in one to three bytes: below 0x80 as itself, below 0x800 as two, otherwise
// three; 0x2591 gives E2 96 91.
std::string Utf8(char32_t c) {
  std::string out;
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
  return out;
}

class TerminalConsole : public Console {
 public:
  explicit TerminalConsole(SCREEN* terminal) : terminal_(terminal) {
    // Keys arrive unbuffered and unechoed, Enter stays a CR, function keys come as KEY_ codes, and
    // reads never block, so Poll can drain what is ready.
    raw();
    noecho();
    nonl();
    keypad(stdscr, TRUE);
    nodelay(stdscr, TRUE);
    if (has_colors()) {
      start_color();
      // Sixteen foregrounds need pair numbers up to 127.
      sixteen_ = COLORS >= 16 && COLOR_PAIRS > 128;
      const int foregrounds = sixteen_ ? 16 : 8;
      for (int f = 0; f < foregrounds; ++f)
        for (int b = 0; b < 8; ++b) {
          // Pair number is foreground times 8 plus background, the same formula Draw uses; pair 0
          // is left as curses has it, and foregrounds above 7 get the bright curses colour (+8).
          const int pair = f * 8 + b;
          if (pair == 0 || pair >= COLOR_PAIRS) continue;
          init_pair(static_cast<short>(pair),
                    static_cast<short>(kCursesColour[f & 7] + (f > 7 ? 8 : 0)), kCursesColour[b]);
        }
    }
  }

  void Present(Screen& screen) override {
    const int column = screen.WindowLeft() + screen.WhereX() - 1;
    const int row = screen.WindowTop() + screen.WhereY() - 1;
    // Nothing is sent when no cell changed, no redraw is asked for and the cursor has not moved.
    if (!screen.dirty() && !redraw_ && column == lastColumn_ && row == lastRow_) return;
    // clearok makes the next refresh repaint the whole terminal, after a resize or a resume.
    if (redraw_) clearok(curscr, TRUE);
    if (screen.dirty() || redraw_) {
      for (int r = 1; r <= kScreenRows; ++r)
        for (int c = 1; c <= kScreenColumns; ++c) Draw(c, r, screen.At(c, r));
    }
    move(row - 1, column - 1);
    refresh();
    // The dirty mark is cleared only after the refresh, so the next cell change brings a full
    // draw.
    screen.ClearDirty();
    redraw_ = false;
    lastColumn_ = column;
    lastRow_ = row;
  }

  bool KeyPressed() override {
    Poll();
    return !keys_.empty();
  }

  uint8_t ReadKey() override {
    Poll();
    if (keys_.empty()) return 0;
    const uint8_t k = keys_.front();
    keys_.pop_front();
    return k;
  }

  void Bell() override { beep(); }
  void Message(std::string_view) override {}  // already on the screen

  void Suspend() override {
    def_prog_mode();
    endwin();
  }

  void Resume(Screen& screen) override {
    reset_prog_mode();
    redraw_ = true;
    Present(screen);
  }

  // The terminal is given back with the last screen printed on it, so that a
  // help screen or a fatal message stays readable after the door has gone.
  void Shutdown(Screen& screen) override {
    if (done_) return;
    done_ = true;
    endwin();
    int last = kScreenRows;
    while (last > 0 && screen.RowText(last).find_first_not_of(' ') == std::string::npos) --last;
    std::string text;
    for (int r = 1; r <= last; ++r) {
      std::string row = screen.RowText(r);
      row.erase(row.find_last_not_of(' ') + 1);
      for (char c : row) text += Utf8(Cp437ToUnicode(static_cast<uint8_t>(c)));
      text += '\n';
    }
    if (write(STDOUT_FILENO, text.data(), text.size()) < 0) return;
  }

  ~TerminalConsole() override {
    // After Shutdown curses has already ended, so endwin is not called twice.
    if (!done_) endwin();
    delscreen(terminal_);
  }

 private:
  void Draw(int column, int row, const Cell& cell) {
    // Low four bits are the foreground, bits 4-6 the background and bit 7 blink; 0x1E gives
    // foreground 14 and background 1, pair 113 with sixteen colours, otherwise pair 49 in bold.
    const int fore = cell.attr & 0x0F, back = (cell.attr >> 4) & 0x07;
    // Text in its own background colour cannot be seen.
    const char32_t glyph = fore == back ? U' ' : Cp437ToUnicode(cell.ch);
    attr_t attributes = (cell.attr & 0x80) ? A_BLINK : A_NORMAL;
    int pair = 0;
    if (has_colors()) {
      pair = (sixteen_ ? fore : fore & 7) * 8 + back;
      if (!sixteen_ && fore > 7) attributes |= A_BOLD;
      if (pair >= COLOR_PAIRS) pair = 0;
    }
    wchar_t text[2] = {static_cast<wchar_t>(glyph), 0};
    cchar_t cc;
    setcchar(&cc, text, attributes, static_cast<short>(pair), nullptr);
    mvadd_wch(row - 1, column - 1, &cc);
  }

  // A PC extended key is two queued bytes, 0 then the scan code, which ReadKey hands out one at a
  // time.
  void Extended(uint8_t scan) {
    keys_.push_back(0);
    keys_.push_back(scan);
  }

  // Moves every key the terminal has ready into the queue, as PC keys.
  void Poll() {
    wint_t c = 0;
    int kind;
    // With nodelay, wget_wch gives ERR as soon as nothing waits.
    while ((kind = wget_wch(stdscr, &c)) != ERR) {
      if (kind == KEY_CODE_YES)
        Special(static_cast<int>(c));
      else
        Character(static_cast<char32_t>(c));
    }
  }

  void Special(int key) {
    switch (key) {
      case KEY_UP: Extended(72); return;
      case KEY_DOWN: Extended(80); return;
      case KEY_LEFT: Extended(75); return;
      case KEY_RIGHT: Extended(77); return;
      case KEY_HOME: Extended(71); return;
      case KEY_END: Extended(79); return;
      case KEY_DC: Extended(83); return;
      case KEY_IC: Extended(82); return;
      case KEY_PPAGE: Extended(73); return;
      case KEY_NPAGE: Extended(81); return;
      case KEY_BACKSPACE: keys_.push_back(8); return;
      case KEY_ENTER: keys_.push_back(13); return;
      // A resize only asks for a full repaint at the next Present.
      case KEY_RESIZE: redraw_ = true; return;
      default:
        // F1 to F10 become scan codes 59 to 68.
        if (key >= KEY_F(1) && key <= KEY_F(10)) Extended(static_cast<uint8_t>(59 + key - KEY_F(1)));
        return;
    }
  }

  void Character(char32_t c) {
    if (c == 27) {
      // ESC and a key at once is the terminal's form of Alt+key.
      wint_t next = 0;
      // The next key is read at once; when it is not an Alt letter or digit, ESC is queued alone
      // and that key is handled as usual.
      const int kind = wget_wch(stdscr, &next);
      if (kind == OK && Alt(static_cast<char32_t>(next))) return;
      keys_.push_back(27);
      if (kind == KEY_CODE_YES) Special(static_cast<int>(next));
      if (kind == OK) Character(static_cast<char32_t>(next));
      return;
    }
    // Code 127 is what the terminal sends for Backspace.
    if (c == 127) {
      keys_.push_back(8);  // the terminal's Backspace
      return;
    }
    if (c < 128) {
      keys_.push_back(static_cast<uint8_t>(c));
      return;
    }
    // Other characters go back to code page 437; one with no byte there is dropped.
    const int b = UnicodeToCp437(c);
    if (b >= 0) keys_.push_back(static_cast<uint8_t>(b));
  }

  bool Alt(char32_t c) {
    if (c >= 'A' && c <= 'Z') c = c - 'A' + 'a';
    if (c >= 'a' && c <= 'z') {
      Extended(kAltLetter[c - 'a']);
      return true;
    }
    if (c >= '1' && c <= '9') {
      // Alt+1 to Alt+9 give 120 to 128 and Alt+0 gives 129.
      Extended(static_cast<uint8_t>(120 + (c - '1')));
      return true;
    }
    if (c == '0') {
      Extended(129);
      return true;
    }
    return false;
  }

  SCREEN* terminal_;
  std::deque<uint8_t> keys_;
  bool sixteen_ = false;
  bool redraw_ = true;
  bool done_ = false;
  int lastColumn_ = 0, lastRow_ = 0;
};

}  // namespace

std::unique_ptr<Console> MakeTerminalConsole() {
  // Without a terminal on both streams, the headless console is used.
  if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) return MakeHeadlessConsole();
  std::setlocale(LC_CTYPE, "");
  // When the environment's character set is not UTF-8, C.UTF-8 is taken instead.
  if (std::strcmp(nl_langinfo(CODESET), "UTF-8") != 0) std::setlocale(LC_CTYPE, "C.UTF-8");
  // How long curses waits after ESC for the rest of a key sequence, in milliseconds.
  set_escdelay(25);
  SCREEN* terminal = newterm(nullptr, stdout, stdin);
  // Without a usable terminal the door still runs, as it does for a remote call.
  if (terminal == nullptr) return MakeHeadlessConsole();
  return std::make_unique<TerminalConsole>(terminal);
}

}  // namespace brim::platform
