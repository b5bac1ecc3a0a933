#include "door/caller_io.h"

#include <string>

#include "door/local_terminal.h"
#include "door/serial_port.h"
#include "door/supervision.h"
#include "session/door_context.h"

namespace brim {
namespace {

constexpr char kEsc = 27;
// ANSI colour numbers of the PC colours 0-7 (8-15 share them).
const char* const kForegroundCode[8] = {"30", "34", "32", "36", "31", "35", "33", "37"};
const char* const kBackgroundCode[8] = {"40", "44", "42", "46", "41", "45", "43", "47"};

bool Remote(const Door& door) { return !door.caller.localMode; }

// One byte to the caller and the local screen, in that order.
void Emit(Door& door, uint8_t b) {
  if (Remote(door)) PortSendChar(door, b);
  LocalTerminal(door, b);
}

void EmitAll(Door& door, std::string_view text) {
  for (char c : text) Emit(door, static_cast<uint8_t>(c));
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

uint8_t MapScanCode(Door& door, uint8_t scan) {
  KeyFlags& k = door.rt.keys;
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
uint8_t ReadEscapeSequence(Door& door) {
  uint8_t key = kEsc;
  bool waiting = false;
  for (int i = 0; i < 4 && !(waiting = KeyWaiting(door)); ++i) Idle(door, 60);
  if (waiting && Remote(door)) key = PortReadChar(door);
  if (key != '[') return key;
  bool ready = false;
  for (int i = 0; i < 5 && !(ready = PortCharReady(door)); ++i) Idle(door, 60);
  if (ready) key = PortReadChar(door);
  KeyFlags& k = door.rt.keys;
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

void WriteRaw(Door& door, std::string_view text) {
  EmitAll(door, text);
  FlushOutput(door);
}

void WriteRawLine(Door& door, std::string_view text) {
  EmitAll(door, text);
  WriteRaw(door, "\r\n");
}

void NewLine(Door& door) { WriteRaw(door, "\r\n"); }

void SendRemote(Door& door, std::string_view text) {
  for (char c : text)
    if (c != 0) PortSendChar(door, static_cast<uint8_t>(c));
  FlushOutput(door);
}

bool ApplyPipeCode(Door& door, std::string_view three) {
  if (three.size() < 3 || three[0] != '|') return false;
  const char first = three[1] >= 'a' && three[1] <= 'z' ? three[1] - 'a' + 'A' : three[1];
  const char second = three[2];
  if (first == 'B') {
    if (second < '0' || second > '7') return false;
    SetBackground(door, static_cast<uint8_t>(second - '0'));
    return true;
  }
  if (first < '0' || first > '9' || second < '0' || second > '9') return false;
  const int n = (first - '0') * 10 + (second - '0');
  if (n <= 15) {
    SetForeground(door, static_cast<uint8_t>(n));
    return true;
  }
  if (n <= 23) {
    SetBackground(door, static_cast<uint8_t>(n - 16));
    return true;
  }
  return false;
}

void Print(Door& door, std::string_view text) {
  int skip = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if (ApplyPipeCode(door, text.substr(i, 3))) skip = 1;
    if (skip == 0) {
      Emit(door, static_cast<uint8_t>(text[i]));
    } else if (++skip == 4) {
      skip = 0;
    }
  }
  FlushOutput(door);
}

void PrintLine(Door& door, std::string_view text) {
  Print(door, text);
  NewLine(door);
}

uint8_t CurrentForeground(const Door& door) { return door.screen.Attribute() & 0x0F; }

uint8_t CurrentBackground(const Door& door) { return door.screen.Attribute() >> 4; }

void SetForeground(Door& door, uint8_t c) {
  const uint8_t f = CurrentForeground(door);
  if (c == f) return;
  if (Remote(door)) {
    std::string seq = "\x1b[";
    if (f > 7 && c < 8)
      seq += "0;";  // the only way back from bright; resets the background too
    else if (f < 8 && c > 7)
      seq += "1;";
    if (c <= 15) seq += kForegroundCode[c & 7];
    SendRemote(door, seq + "m");
  }
  const uint8_t a = door.screen.Attribute();
  door.screen.SetAttribute(static_cast<uint8_t>((a & 0x70) | (c & 0x8F)));
}

void SetBackground(Door& door, uint8_t c) {
  if (c == CurrentBackground(door)) return;
  if (Remote(door)) SendRemote(door, std::string("\x1b[") + (c <= 7 ? kBackgroundCode[c] : "") + "m");
  const uint8_t a = door.screen.Attribute();
  door.screen.SetAttribute(static_cast<uint8_t>((a & 0x8F) | ((c & 7) << 4)));
}

void SetColour(Door& door, uint8_t foreground, uint8_t background) {
  SetForeground(door, foreground);
  SetBackground(door, background);
}

void GotoXY(Door& door, int column, int row) {
  door.screen.GotoXY(column, row);
  if (Remote(door)) SendRemote(door, "\x1b[" + Number(row) + ";" + Number(column) + "H");
}

void ClearScreen(Door& door) {
  // ANSI-BBS terminals home the cursor on ESC[2J, xterm-style ones do not.
  if (Remote(door)) SendRemote(door, "\x1b[2J\x1b[H");
  door.screen.ClearWindow();
}

void ClearToEol(Door& door) {
  if (Remote(door)) SendRemote(door, "\x1b[K");
  door.screen.ClearToEol();
}

void SaveCursor(Door& door) { WriteRaw(door, "\x1b[s"); }

void RestoreCursor(Door& door) { WriteRaw(door, "\x1b[u"); }

void CursorLeft(Door& door, uint8_t count) {
  if (count == 1)
    WriteRaw(door, "\x1b[D");
  else if (count > 1)
    WriteRaw(door, "\x1b[" + Number(count) + "D");
}

void CursorRight(Door& door, uint8_t count) {
  if (count == 1)
    WriteRaw(door, "\x1b[C");
  else if (count > 1)
    WriteRaw(door, "\x1b[" + Number(count) + "C");
}

void GotoColumn(Door& door, int column) {
  const int x = door.screen.WhereX();
  if (x < column)
    WriteRaw(door, "\x1b[" + Number(column - x) + "C");
  else if (x > column)
    WriteRaw(door, "\x1b[" + Number(x - column) + "D");
}

void Beep(Door& door) { WriteRaw(door, "\a"); }

void WriteAt(Door& door, int column, int row, std::string_view text) {
  door.screen.GotoXY(column, row);
  for (char c : text) door.screen.Put(static_cast<uint8_t>(c));
}

void LocalMessage(Door& door, std::string_view text) {
  std::string plain;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '|') {
      int n = 0;
      for (size_t j = i + 1; j < i + 3 && j < text.size(); ++j)
        n = text[j] >= '0' && text[j] <= '9' ? n * 10 + (text[j] - '0') : 0;
      const uint8_t a = door.screen.Attribute();
      door.screen.SetAttribute(static_cast<uint8_t>((a & 0x70) | (n & 0x8F)));
      i += 2;
      continue;
    }
    door.screen.Put(static_cast<uint8_t>(text[i]));
    if (text[i] != '\r') plain += text[i];
  }
  door.os.console.Message(plain);
}

void Alarm(Door& door) {
  door.os.console.Bell();
  // The five tones of the alarm last 100, 100, 50, 100 and 100 ms.
  Idle(door, 450);
}

void FlushOutput(Door& door) { PortFlush(door); }

void Idle(Door& door, uint32_t ms) {
  FlushOutput(door);
  door.os.console.Present(door.screen);
  door.os.clock.SleepMs(ms);
}

// --- input --------------------------------------------------------------

bool ConnectionLost(Door& door) {
  if (door.caller.localMode) return door.rt.hungUp;
  return !PortCarrier(door);
}

bool KeyWaiting(Door& door) {
  const bool waiting = (Remote(door) && PortCharReady(door)) || door.os.console.KeyPressed();
  if (!waiting) {
    Idle(door, 10);
    return false;
  }
  door.rt.lastActivity = TimeOfDayNow(door);
  return true;
}

uint8_t GetKey(Door& door) {
  for (;;) {
    door.rt.keys = KeyFlags{};
    do {
      CheckSession(door);
      if (ConnectionLost(door)) CarrierDropped(door);
      Idle(door, 10);
    } while (!KeyWaiting(door));
    if (ConnectionLost(door)) CarrierDropped(door);

    const bool local = door.os.console.KeyPressed();
    door.rt.lastKeyLocal = local;
    uint8_t key = 0;
    if (local)
      key = door.os.console.ReadKey();
    else if (Remote(door))
      key = PortReadChar(door);

    if (key == 127 && Remote(door)) {
      door.rt.keys.keyDelete = true;
      return 127;
    }
    if (key == 0 && local) {
      const uint8_t scan = door.os.console.ReadKey();
      if (SysopKey(door, scan)) {
        // A chat that just ended gives a key of its own, so that a menu
        // draws its prompt again below the chat.
        if (!door.rt.inChat && scan != platform::scan::kAltC) continue;
      } else {
        if (ConnectionLost(door)) CarrierDropped(door);
        key = MapScanCode(door, scan);
      }
    }
    if (key == 127) key = 0;
    if (key == kEsc && !local) key = ReadEscapeSequence(door);
    return key;
  }
}

std::string InputLine(Door& door, std::string_view defaultText, uint8_t maxLen,
                      bool fieldColour) {
  const uint8_t foreground = CurrentForeground(door), background = CurrentBackground(door);
  std::string s(defaultText.substr(0, maxLen));
  if (fieldColour) SetBackground(door, door.runtime.inputFieldBackground);
  SaveCursor(door);
  for (int i = 0; i < maxLen; ++i) WriteRaw(door, " ");
  RestoreCursor(door);
  WriteRaw(door, s);
  size_t p = s.size() + 1;  // 1-based cursor index into s
  const auto rest = [&] { return p - 1 < s.size() ? s.substr(p - 1) : std::string(); };

  uint8_t k = 0;
  do {
    k = GetKey(door);
    const KeyFlags keys = door.rt.keys;
    if (keys.keyLeft && p > 1) {
      CursorLeft(door, 1);
      --p;
    } else if (keys.keyRight && p < s.size() + 1) {
      CursorRight(door, 1);
      ++p;
    } else if (keys.keyDelete) {
      SaveCursor(door);
      if (p <= s.size()) s.erase(p - 1, 1);
      if (p != maxLen) WriteRaw(door, rest() + " ");
      RestoreCursor(door);
    } else if (keys.keyHome) {
      CursorLeft(door, static_cast<uint8_t>(p - 1));
      p = 1;
    } else if (keys.keyEnd) {
      CursorRight(door, static_cast<uint8_t>(s.size() - p + 1));
      p = s.size() + 1;
    } else if (k == 8 && p > 1) {
      WriteRaw(door, "\b \b");
      --p;
      s.erase(p - 1, 1);
      SaveCursor(door);
      if (p != maxLen) WriteRaw(door, rest() + " ");
      RestoreCursor(door);
    } else if (k == 25 || k == kEsc) {  // Ctrl-Y or ESC clears the field
      CursorLeft(door, static_cast<uint8_t>(p - 1));
      SaveCursor(door);
      WriteRaw(door, Blanks(maxLen));
      RestoreCursor(door);
      s.clear();
      p = 1;
    } else if (((k >= 32 && k <= 126) || (k >= 128 && k <= 254)) && s.size() < maxLen) {
      WriteRaw(door, std::string(1, static_cast<char>(k)));
      s.insert(p - 1, 1, static_cast<char>(k));
      ++p;
      if (p != s.size() + 1) {
        SaveCursor(door);
        WriteRaw(door, rest());
        RestoreCursor(door);
      }
    }
  } while (k != 13);

  if (fieldColour) {
    SetForeground(door, foreground);
    SetBackground(door, background);
  }
  NewLine(door);
  return s;
}

bool YesNoBar(Door& door, bool defaultYes) {
  const uint8_t foreground = CurrentForeground(door), background = CurrentBackground(door);
  SaveCursor(door);
  WriteRaw(door, Blanks(VisibleLength(door.runtime.yesBar)));
  SetForeground(door, 0);
  SetBackground(door, 0);
  WriteRaw(door, "\xDB");
  RestoreCursor(door);

  bool v = defaultYes;
  const auto draw = [&] {
    Print(door, v ? door.runtime.yesBar : door.runtime.noBar);
    SetForeground(door, 0);
  };
  draw();
  uint8_t k = 0;
  do {
    k = GetKey(door);
    if (k >= 'a' && k <= 'z') k = static_cast<uint8_t>(k - 'a' + 'A');
    const KeyFlags keys = door.rt.keys;
    const bool toggle = keys.keyLeft || keys.keyRight || k == ' ';
    if (toggle || k == 'Y' || k == 'N') {
      v = toggle ? !v : k == 'Y';
      RestoreCursor(door);
      draw();
    }
  } while (k != 13 && k != 'Y' && k != 'N');

  SetForeground(door, foreground);
  SetBackground(door, background);
  NewLine(door);
  return v;
}

void Pause(Door& door) {
  Print(door, door.runtime.pausePrompt);
  GetKey(door);
}

void PressAnyKey(Door& door) {
  WriteRawLine(door, "Press any key...");
  // No session checks here: the inactivity limit counts from this key. A
  // caller who hung up would otherwise keep the door waiting for ever.
  while (!KeyWaiting(door))
    if (ConnectionLost(door)) CarrierDropped(door);
  GetKey(door);
}

}  // namespace brim
