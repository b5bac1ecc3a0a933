/*
 * Renders the door's output to the caller's port and the sysop's local screen, and reads keys from
 * both. Every visible byte goes through Emit, port first and then local screen. Colour changes are
 * sent to the caller as ANSI sequences but applied to the local screen's attribute directly, so
 * that attribute is the reference for the current colour. ReadKey is the one waiting loop: it runs
 * the session checks, tells local from remote keys, and turns local scan codes and remote ESC
 * sequences into KeyFlags. InputLine and YesNoBar build on it and track the caller's cursor with
 * ANSI save, restore and relative moves.
 */
#include "door/caller_io.h"

#include <string>

#include "door/local_terminal.h"
#include "door/serial_port.h"
#include "door/supervision.h"
#include "door/terminal.h"

namespace brim {
namespace {

constexpr char kEsc = 27;
// ANSI colour numbers of the PC colours 0-7 (8-15 share them).
const char* const kForegroundCode[8] = {"30", "34", "32", "36", "31", "35", "33", "37"};
const char* const kBackgroundCode[8] = {"40", "44", "42", "46", "41", "45", "43", "47"};

bool Remote(const Terminal& term) { return !term.caller.localMode; }

// One byte to the caller and the local screen, in that order.
void Emit(Terminal& term, uint8_t b) {
  if (Remote(term)) PortSendChar(term, b);
  LocalTerminal(term, b);
}

void EmitAll(Terminal& term, std::string_view text) {
  for (char c : text) Emit(term, static_cast<uint8_t>(c));
}

std::string Number(int n) { return std::to_string(n); }

std::string Blanks(size_t n) { return std::string(n, ' '); }

// Visible width of a text whose pipe codes Print would apply.
size_t VisibleLength(std::string_view text) {
  size_t shown = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    const bool code = text[i] == '|' && i + 2 < text.size() &&
                      ((text[i + 1] >= '0' && text[i + 1] <= '2' && text[i + 2] >= '0' &&
                        text[i + 2] <= '9' &&
                        (text[i + 1] - '0') * 10 + (text[i + 2] - '0') <= 23) ||
                       ((text[i + 1] == 'B' || text[i + 1] == 'b') && text[i + 2] >= '0' &&
                        text[i + 2] <= '7'));
    if (code)
      i += 2;
    else
      ++shown;
  }
  return shown;
}

// Maps PC extended-key scan codes to edit flags with character 0 (71 Home, 72 Up, 75 Left, 77
// Right, 79 End, 80 Down, 83 Delete); any other scan code is returned as the character.
uint8_t MapScanCode(uint8_t scan, KeyFlags& k) {
  switch (scan) {
    case 71: k.keyHome = true; return 0;
    case 72: k.keyUp = true; return 0;
    case 75: k.keyLeft = true; return 0;
    case 77: k.keyRight = true; return 0;
    case 79: k.keyEnd = true; return 0;
    case 80: k.keyDown = true; return 0;
    case 83: k.keyDelete = true; return 0;
    default: return scan;
  }
}

// After an ESC from the caller: a cursor key sequence, another byte, or ESC
// alone when nothing follows within about a quarter of a second.
uint8_t ReadEscapeSequence(Terminal& term, KeyFlags& k) {
  uint8_t key = kEsc;
  bool waiting = false;
  // Up to four 60 ms waits for a byte after ESC; KeyWaiting adds its own 10 ms per miss, so this
  // is about a quarter of a second.
  for (int i = 0; i < 4 && !(waiting = KeyWaiting(term)); ++i) Idle(term, 60);
  if (waiting && Remote(term)) key = PortReadChar(term);
  // A byte other than '[' is returned as the key, and ESC alone stays 27.
  if (key != '[') return key;
  bool ready = false;
  for (int i = 0; i < 5 && !(ready = PortCharReady(term)); ++i) Idle(term, 60);
  if (ready) key = PortReadChar(term);
  // Handles "ESC [ A" through "ESC [ D", H and K; any other final byte is returned as a character,
  // and '[' itself if none arrives within five 60 ms waits.
  switch (key) {
    case 'A': k.keyUp = true; return 0;
    case 'B': k.keyDown = true; return 0;
    case 'C': k.keyRight = true; return 0;
    case 'D': k.keyLeft = true; return 0;
    case 'H': k.keyHome = true; return 0;
    case 'K': k.keyEnd = true; return 0;
    default: return key;
  }
}

}  // namespace

// --- output -------------------------------------------------------------

void WriteRaw(Terminal& term, std::string_view text) { EmitAll(term, text); }

void WriteRawLine(Terminal& term, std::string_view text) {
  EmitAll(term, text);
  WriteRaw(term, "\r\n");
}

void NewLine(Terminal& term) { WriteRaw(term, "\r\n"); }

void SendRemote(Terminal& term, std::string_view text) {
  for (char c : text)
    if (c != 0) PortSendChar(term, static_cast<uint8_t>(c));
}

// Lowercase letters are uppercased, so "|b3" works like "|B3". Numbers 0-15 set the text colour
// and 16-23 set background 0-7 (for example "|18" gives background 2); 24 and above are not codes.
bool ApplyPipeCode(Terminal& term, std::string_view three) {
  if (three.size() < 3 || three[0] != '|') return false;
  const char first = three[1] >= 'a' && three[1] <= 'z' ? three[1] - 'a' + 'A' : three[1];
  const char second = three[2];
  if (first == 'B') {
    if (second < '0' || second > '7') return false;
    SetBackground(term, static_cast<uint8_t>(second - '0'));
    return true;
  }
  if (first < '0' || first > '9' || second < '0' || second > '9') return false;
  const int n = (first - '0') * 10 + (second - '0');
  if (n <= 15) {
    SetForeground(term, static_cast<uint8_t>(n));
    return true;
  }
  if (n <= 23) {
    SetBackground(term, static_cast<uint8_t>(n - 16));
    return true;
  }
  return false;
}

void Print(Terminal& term, std::string_view text) {
  int skip = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    // A code found here sets skip to 1; that character and the next two are not emitted, since
    // skip counts 1, 2, 3 and goes back to 0 on reaching 4.
    if (ApplyPipeCode(term, text.substr(i, 3))) skip = 1;
    if (skip == 0) {
      Emit(term, static_cast<uint8_t>(text[i]));
    } else if (++skip == 4) {
      skip = 0;
    }
  }
}

void PrintLine(Terminal& term, std::string_view text) {
  Print(term, text);
  NewLine(term);
}

uint8_t CurrentForeground(const Terminal& term) { return term.screen.Attribute() & 0x0F; }

uint8_t CurrentBackground(const Terminal& term) { return term.screen.Attribute() >> 4; }

void SetForeground(Terminal& term, uint8_t c) {
  const uint8_t f = CurrentForeground(term);
  if (c == f) return;
  if (Remote(term)) {
    std::string seq = "\x1b[";
    // ANSI shows colours 8-15 as bold ("1;") plus the base colour, so moving from 7 to 12 sends
    // ESC[1;31m.
    if (f > 7 && c < 8)
      seq += "0;";  // the only way back from bright; resets the background too
    else if (f < 8 && c > 7)
      seq += "1;";
    if (c <= 15) seq += kForegroundCode[c & 7];
    SendRemote(term, seq + "m");
  }
  const uint8_t a = term.screen.Attribute();
  // Only the new colour's low nibble and the background bits 4-6 are kept, so the blink bit is
  // cleared.
  term.screen.SetAttribute(static_cast<uint8_t>((a & 0x70) | (c & 0x8F)));
}

void SetBackground(Terminal& term, uint8_t c) {
  if (c == CurrentBackground(term)) return;
  // Only backgrounds 0-7 have a code, and only their low three bits go into attribute bits 4-6.
  if (Remote(term)) SendRemote(term, std::string("\x1b[") + (c <= 7 ? kBackgroundCode[c] : "") + "m");
  const uint8_t a = term.screen.Attribute();
  term.screen.SetAttribute(static_cast<uint8_t>((a & 0x8F) | ((c & 7) << 4)));
}

void SetColour(Terminal& term, uint8_t foreground, uint8_t background) {
  SetForeground(term, foreground);
  SetBackground(term, background);
}

void GotoXY(Terminal& term, int column, int row) {
  term.screen.GotoXY(column, row);
  // ANSI takes the row before the column, the reverse of the argument order.
  if (Remote(term)) SendRemote(term, "\x1b[" + Number(row) + ";" + Number(column) + "H");
}

void ClearScreen(Terminal& term) {
  // ANSI-BBS terminals home the cursor on ESC[2J, xterm-style ones do not.
  if (Remote(term)) SendRemote(term, "\x1b[2J\x1b[H");
  term.screen.ClearWindow();
}

void ClearToEol(Terminal& term) {
  if (Remote(term)) SendRemote(term, "\x1b[K");
  term.screen.ClearToEol();
}

void SaveCursor(Terminal& term) { WriteRaw(term, "\x1b[s"); }

void RestoreCursor(Terminal& term) { WriteRaw(term, "\x1b[u"); }

void CursorLeft(Terminal& term, uint8_t count) {
  // A count of 0 sends nothing; Home in InputLine relies on this when the cursor is already at
  // column 1.
  if (count == 1)
    WriteRaw(term, "\x1b[D");
  else if (count > 1)
    WriteRaw(term, "\x1b[" + Number(count) + "D");
}

void CursorRight(Terminal& term, uint8_t count) {
  if (count == 1)
    WriteRaw(term, "\x1b[C");
  else if (count > 1)
    WriteRaw(term, "\x1b[" + Number(count) + "C");
}

void GotoColumn(Terminal& term, int column) {
  // Moves relative to the local screen's column, using the local cursor as the caller's cursor
  // position; nothing is sent when they are equal.
  const int x = term.screen.WhereX();
  if (x < column)
    WriteRaw(term, "\x1b[" + Number(column - x) + "C");
  else if (x > column)
    WriteRaw(term, "\x1b[" + Number(x - column) + "D");
}

void Beep(Terminal& term) { WriteRaw(term, "\a"); }

void WriteAt(Terminal& term, int column, int row, std::string_view text) {
  // Moves only the local cursor, so the caller's screen and cursor are left as they were.
  term.screen.GotoXY(column, row);
  for (char c : text) term.screen.Put(static_cast<uint8_t>(c));
}

void LocalMessage(Terminal& term, std::string_view text) {
  std::string plain;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '|') {
      int n = 0;
      // Takes up to two characters after '|'; a non-digit resets the number to 0, and both
      // characters are always skipped.
      for (size_t j = i + 1; j < i + 3 && j < text.size(); ++j)
        n = text[j] >= '0' && text[j] <= '9' ? n * 10 + (text[j] - '0') : 0;
      const uint8_t a = term.screen.Attribute();
      term.screen.SetAttribute(static_cast<uint8_t>((a & 0x70) | (n & 0x8F)));
      i += 2;
      continue;
    }
    term.screen.Put(static_cast<uint8_t>(text[i]));
    // CR is left out of the console copy, so CR LF reaches the message channel as LF alone.
    if (text[i] != '\r') plain += text[i];
  }
  term.os.console.Message(plain);
}

void Alarm(Terminal& term) {
  term.os.console.Bell();
  // The five tones of the alarm last 100, 100, 50, 100 and 100 ms.
  Idle(term, 450);
}

void FlushOutput(Terminal& term) { PortFlush(term); }

void Idle(Terminal& term, uint32_t ms) {
  FlushOutput(term);
  term.os.console.Present(term.screen);
  term.os.clock.SleepMs(ms);
}

// --- input --------------------------------------------------------------

bool ConnectionLost(Terminal& term) {
  if (term.caller.localMode) return term.rt.hungUp;
  return !PortCarrier(term);
}

bool KeyWaiting(Terminal& term) {
  const bool waiting = (Remote(term) && PortCharReady(term)) || term.os.console.KeyPressed();
  if (!waiting) {
    Idle(term, 10);
    return false;
  }
  // Only a key that is really waiting counts as activity for the inactivity limit.
  term.rt.lastActivity = TimeOfDayNow(term);
  return true;
}

uint8_t GetKey(Terminal& term) { return ReadKey(term).character; }

Key ReadKey(Terminal& term) {
  for (;;) {
    KeyFlags edit;
    do {
      CheckSession(term);
      if (ConnectionLost(term)) CarrierDropped(term);
      Idle(term, 10);
    } while (!KeyWaiting(term));
    if (ConnectionLost(term)) CarrierDropped(term);

    const bool local = term.os.console.KeyPressed();
    term.rt.lastKeyLocal = local;
    uint8_t key = 0;
    if (local)
      key = term.os.console.ReadKey();
    else if (Remote(term))
      key = PortReadChar(term);

    // A remote DEL is reported as 127 with keyDelete set, before the 127 to 0 mapping below.
    if (key == 127 && Remote(term)) {
      edit.keyDelete = true;
      return {127, edit};
    }
    // A local 0 announces an extended key; its scan code is the next console read.
    if (key == 0 && local) {
      const uint8_t scan = term.os.console.ReadKey();
      if (SysopKey(term, scan)) {
        // A chat that just ended gives a key of its own, so that a menu
        // draws its prompt again below the chat.
        if (!term.rt.inChat && scan != platform::scan::kAltC) continue;
      } else {
        if (ConnectionLost(term)) CarrierDropped(term);
        key = MapScanCode(scan, edit);
      }
    }
    // A local 127 becomes 0 with no edit flag.
    if (key == 127) key = 0;
    if (key == kEsc && !local) key = ReadEscapeSequence(term, edit);
    return {key, edit};
  }
}

std::string InputLine(Terminal& term, std::string_view defaultText, uint8_t maxLen,
                      bool fieldColour) {
  const uint8_t foreground = CurrentForeground(term), background = CurrentBackground(term);
  std::string s(defaultText.substr(0, maxLen));
  if (fieldColour) SetBackground(term, term.runtime.inputFieldBackground);
  SaveCursor(term);
  for (int i = 0; i < maxLen; ++i) WriteRaw(term, " ");
  RestoreCursor(term);
  WriteRaw(term, s);
  // For example, s = "abc" gives p = 4, just past the end; rest() is then empty.
  size_t p = s.size() + 1;  // 1-based cursor index into s
  const auto rest = [&] { return p - 1 < s.size() ? s.substr(p - 1) : std::string(); };

  uint8_t k = 0;
  do {
    const Key pressed = ReadKey(term);
    k = pressed.character;
    const KeyFlags& keys = pressed.edit;
    if (keys.keyLeft && p > 1) {
      CursorLeft(term, 1);
      --p;
    } else if (keys.keyRight && p < s.size() + 1) {
      CursorRight(term, 1);
      ++p;
    } else if (keys.keyDelete) {
      SaveCursor(term);
      if (p <= s.size()) s.erase(p - 1, 1);
      // At the last column the tail is not redrawn; otherwise the tail plus a blank covers the
      // character that was removed.
      if (p != maxLen) WriteRaw(term, rest() + " ");
      RestoreCursor(term);
    } else if (keys.keyHome) {
      CursorLeft(term, static_cast<uint8_t>(p - 1));
      p = 1;
    } else if (keys.keyEnd) {
      CursorRight(term, static_cast<uint8_t>(s.size() - p + 1));
      p = s.size() + 1;
    } else if (k == 8 && p > 1) {
      // With "abc" and p = 2, this removes 'a' and redraws "bc " from the cursor, ending with p =
      // 1.
      WriteRaw(term, "\b \b");
      --p;
      s.erase(p - 1, 1);
      SaveCursor(term);
      if (p != maxLen) WriteRaw(term, rest() + " ");
      RestoreCursor(term);
    } else if (k == 25 || k == kEsc) {  // Ctrl-Y or ESC clears the field
      CursorLeft(term, static_cast<uint8_t>(p - 1));
      SaveCursor(term);
      WriteRaw(term, Blanks(maxLen));
      RestoreCursor(term);
      s.clear();
      p = 1;
    } else if (((k >= 32 && k <= 126) || (k >= 128 && k <= 254)) && s.size() < maxLen) {
      WriteRaw(term, std::string(1, static_cast<char>(k)));
      s.insert(p - 1, 1, static_cast<char>(k));
      ++p;
      if (p != s.size() + 1) {
        SaveCursor(term);
        WriteRaw(term, rest());
        RestoreCursor(term);
      }
    }
  } while (k != 13);

  if (fieldColour) {
    SetForeground(term, foreground);
    SetBackground(term, background);
  }
  NewLine(term);
  return s;
}

bool YesNoBar(Terminal& term, bool defaultYes) {
  const uint8_t foreground = CurrentForeground(term), background = CurrentBackground(term);
  SaveCursor(term);
  // Blanks the bar's visible width and draws a black block after it, then returns to the start, so
  // each redraw writes over the same place.
  WriteRaw(term, Blanks(VisibleLength(term.runtime.yesBar)));
  SetForeground(term, 0);
  SetBackground(term, 0);
  WriteRaw(term, "\xDB");
  RestoreCursor(term);

  bool v = defaultYes;
  const auto draw = [&] {
    Print(term, v ? term.runtime.yesBar : term.runtime.noBar);
    SetForeground(term, 0);
  };
  draw();
  uint8_t k = 0;
  do {
    const Key pressed = ReadKey(term);
    k = pressed.character;
    // Lowercase letters are uppercased, so 'y' and 'n' both choose and end the bar. Arrows and
    // Space toggle the choice; Enter keeps it.
    if (k >= 'a' && k <= 'z') k = static_cast<uint8_t>(k - 'a' + 'A');
    const KeyFlags& keys = pressed.edit;
    const bool toggle = keys.keyLeft || keys.keyRight || k == ' ';
    if (toggle || k == 'Y' || k == 'N') {
      v = toggle ? !v : k == 'Y';
      RestoreCursor(term);
      draw();
    }
  } while (k != 13 && k != 'Y' && k != 'N');

  SetForeground(term, foreground);
  SetBackground(term, background);
  NewLine(term);
  return v;
}

void Pause(Terminal& term) {
  Print(term, term.runtime.pausePrompt);
  GetKey(term);
}

void PressAnyKey(Terminal& term) {
  WriteRawLine(term, "Press any key...");
  // No session checks here: the inactivity limit counts from this key. A
  // caller who hung up would otherwise keep the door waiting for ever.
  while (!KeyWaiting(term))
    if (ConnectionLost(term)) CarrierDropped(term);
  GetKey(term);
}

}  // namespace brim
