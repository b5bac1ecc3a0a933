/*
 * Watches the session from inside the key wait. CheckSession ends the program when the time limit
 * or the idle limit runs out, then refreshes the minutes on the sysop's row 25. ShowStatusLine and
 * ShowHelpLine take turns on that row, switched by Alt-Z through SysopKey. Both draw with a
 * full-screen window, then return to the caller window of rows 1-23 and put the local cursor and
 * colour back. SysopKey also starts or ends Chat, hangs up or kicks the caller, and the ending
 * paths leave through EndProgram with the exit code the BBS sees.
 */
#include "door/supervision.h"

#include <string>

#include "door/caller_io.h"
#include "door/serial_port.h"
#include "door/terminal.h"
#include "platform/program_exit.h"

namespace brim {
namespace {

// The status row lies outside the caller window, which ends at kLastCallerRow, so the caller's
// scrolling never touches it.
constexpr int kStatusRow = 25;
constexpr int kLastCallerRow = 23;

// A local session started with /Z has a real name but no BBS name.
const std::string& StatusName(const Terminal& term) {
  return term.caller.userName.empty() ? term.caller.realName : term.caller.userName;
}
const char kVerticalLine = '\xB3';

// The local cursor and colours, kept across a change of window.
struct LocalState {
  int column, row;  // absolute
  uint8_t attribute;
};

// Turns the window-relative cursor into absolute screen numbers, absolute = window start +
// relative - 1, so it stays valid while the window changes.
LocalState SaveLocal(const platform::Screen& s) {
  return {s.WindowLeft() + s.WhereX() - 1, s.WindowTop() + s.WhereY() - 1, s.Attribute()};
}

// Converts back against whatever window is current when called, which is the caller window at
// every call here.
void RestoreLocal(platform::Screen& s, const LocalState& saved) {
  s.SetAttribute(saved.attribute);
  s.GotoXY(saved.column - s.WindowLeft() + 1, saved.row - s.WindowTop() + 1);
}

void FullScreenWindow(platform::Screen& s) {
  s.SetWindow(1, 1, platform::kScreenColumns, platform::kScreenRows);
}

void CallerWindow(platform::Screen& s) {
  s.SetWindow(1, 1, platform::kScreenColumns, kLastCallerRow);
}

// The text takes the low 4 bits and the background takes bits 4-6, masked to 3 bits: text 14 on
// background 1 gives 0x1E.
void Colour(platform::Screen& s, uint8_t text, uint8_t background) {
  s.SetAttribute(static_cast<uint8_t>(((background & 7) << 4) | (text & 0x0F)));
}

// Never shortens the text. For example, "7" padded to 4 becomes "7   ", which covers the digits of
// a longer earlier value.
std::string Pad(std::string text, size_t width) {
  if (text.size() < width) text.append(width - text.size(), ' ');
  return text;
}

// Output is flushed before exiting with code 0 so that the message reaches the caller.
[[noreturn]] void EndWithMessage(Terminal& term, const std::string& message) {
  PrintLine(term, message);
  Beep(term);
  FlushOutput(term);
  EndProgram(0);
}

}  // namespace

// An earlier hour in now means midnight was passed. With then 23:50:00 and now 00:10:30, the hour
// becomes 24 and d = 1230, giving 0 h 20 min 30 s.
Elapsed ElapsedTime(const TimeOfDay& now, const TimeOfDay& then) {
  int32_t nowHour = now.hour;
  if (now.hour < then.hour) nowHour += 24;
  int32_t d = (nowHour * 3600 + now.minute * 60 + now.second) -
              (then.hour * 3600 + then.minute * 60 + then.second);
  Elapsed e;
  e.hours = d >= 3600 ? d / 3600 : 0;
  d %= 3600;
  e.minutes = d >= 60 ? d / 60 : 0;
  e.seconds = d % 60;
  return e;
}

TimeOfDay TimeOfDayNow(Terminal& term) {
  const platform::ClockReading r = term.os.clock.Now();
  return TimeOfDay{r.hour, r.minute, r.second};
}

// Only whole minutes count and seconds are dropped. With timeLimit 60 and 0:20:30 elapsed, the
// result is 40.
int16_t MinutesLeft(Terminal& term) {
  const Elapsed e = ElapsedTime(TimeOfDayNow(term), term.rt.startTime);
  return static_cast<int16_t>(term.caller.timeLimit - (e.hours * 60 + e.minutes));
}

void CheckSession(Terminal& term) {
  const int16_t left = MinutesLeft(term);
  // The time limit is checked before inactivity, so a session that is both out of time and idle
  // ends with the time-up message.
  if (left <= 0) EndWithMessage(term, term.runtime.timeUpMessage);
  const Elapsed idle = ElapsedTime(TimeOfDayNow(term), term.rt.lastActivity);
  if (idle.hours * 60 + idle.minutes >= term.runtime.inactivityMinutes)
    EndWithMessage(term, term.runtime.inactivityMessage);
  // The status line is redrawn only when the minute value changed. lastShownMinutes is updated
  // even when nothing is drawn, because ShowStatusLine draws its own minutes when it returns.
  if (left == term.rt.lastShownMinutes) return;
  const RuntimeSettings& rs = term.runtime;
  if (rs.statusLineEnabled && !term.rt.helpLineShown) {
    platform::Screen& s = term.screen;
    const LocalState saved = SaveLocal(s);
    FullScreenWindow(s);
    Colour(s, rs.statusHighlightColour, rs.statusBackground);
    // Padding to 4 columns wipes the digits of a previous value, for example when 100 becomes 99.
    WriteAt(term, 60, kStatusRow, Pad(std::to_string(left), 4));
    WriteAt(term, 9, kStatusRow, StatusName(term));
    CallerWindow(s);
    RestoreLocal(s, saved);
  }
  term.rt.lastShownMinutes = left;
}

// Draws the row in layers at column 1: first 79 blanks, then the centred door name, then the
// frames and labels, with the hot letters in the highlight colour. The name and minutes come last
// so that they sit inside the frames.
void ShowStatusLine(Terminal& term) {
  const RuntimeSettings& rs = term.runtime;
  platform::Screen& s = term.screen;
  const LocalState saved = SaveLocal(s);
  FullScreenWindow(s);
  const uint8_t bg = rs.statusBackground;
  const auto put = [&](int column, uint8_t colour, const std::string& text) {
    Colour(s, colour, bg);
    WriteAt(term, column, kStatusRow, text);
  };
  put(1, rs.statusTextColour, std::string(79, ' '));
  // Centres the name around column 38: a 10-character name gets 33 leading blanks and fills
  // columns 34-43. A lead that would be negative is taken as zero.
  const int lead = 38 - static_cast<int>(rs.doorName.size() / 2);
  put(1, rs.statusTextColour, std::string(lead > 0 ? lead : 0, ' ') + rs.doorName);
  put(1, rs.statusFrameColour, " [    ]");
  put(53, rs.statusFrameColour, std::string("[    ]      ") + kVerticalLine + " ");
  put(3, rs.statusHighlightColour, "U");
  put(4, rs.statusTextColour, "ser");
  put(54, rs.statusHighlightColour, "T");
  put(55, rs.statusTextColour, "ime");
  put(67, rs.statusHighlightColour, "A");
  put(68, rs.statusTextColour, "LT");
  put(70, rs.statusFrameColour, "-");
  put(71, rs.statusHighlightColour, "Z ");
  put(73, rs.statusFrameColour, "/");
  put(75, rs.statusHighlightColour, "H");
  put(76, rs.statusTextColour, "elp ");
  put(9, rs.statusHighlightColour, StatusName(term));
  put(60, rs.statusHighlightColour, std::to_string(MinutesLeft(term)));
  CallerWindow(s);
  RestoreLocal(s, saved);
}

void ShowHelpLine(Terminal& term) {
  const RuntimeSettings& rs = term.runtime;
  if (!rs.statusLineEnabled) return;
  platform::Screen& s = term.screen;
  const LocalState saved = SaveLocal(s);
  FullScreenWindow(s);
  // While this flag is set, CheckSession leaves row 25 alone, so the minutes are not written over
  // the help bar.
  term.rt.helpLineShown = true;
  Colour(s, rs.statusTextColour, rs.statusBackground);
  const std::string bar = std::string("  Alt-C / Chat  ") + kVerticalLine + "  Alt-H / Hangup  " +
                          kVerticalLine + "  Alt-K / Kick  " + kVerticalLine + "  Alt-Z / return ";
  WriteAt(term, 1, kStatusRow, Pad(bar, 79));
  CallerWindow(s);
  RestoreLocal(s, saved);
}

// Alt-H and Alt-K never return here, because both end the program.
bool SysopKey(Terminal& term, uint8_t scanCode) {
  switch (scanCode) {
    case platform::scan::kAltH:
      HangUp(term);
    case platform::scan::kAltK:
      PrintLine(term, term.runtime.kickMessage);
      FlushOutput(term);
      // Exit code 69 tells the BBS that the sysop kicked the caller.
      EndProgram(69);
    case platform::scan::kAltZ:
      // Alt-Z toggles the row: a shown help line gives way to the status line, and otherwise the
      // help line is shown.
      if (term.rt.helpLineShown) {
        ShowStatusLine(term);
        term.rt.helpLineShown = false;
      } else {
        ShowHelpLine(term);
      }
      return true;
    case platform::scan::kAltC:
      // An Alt-C pressed during a chat reaches here from the GetKey inside Chat's loop. Setting
      // chatEnd lets that loop stop once GetKey returns.
      if (!term.rt.inChat)
        Chat(term);
      else
        term.rt.chatEnd = true;
      return true;
    default:
      return false;
  }
}

// Echoes every key from either side to the screen, coloured by whether it came from the local
// keyboard, until chatEnd is set.
void Chat(Terminal& term) {
  term.rt.chatEnd = false;
  term.rt.inChat = true;
  NewLine(term);
  PrintLine(term, "|B0|08[|03c|11hat |03m|11ode |03i|11nitiated|08]");
  NewLine(term);
  const RuntimeSettings& rs = term.runtime;
  do {
    const uint8_t k = GetKey(term);
    if (term.rt.lastKeyLocal)
      SetColour(term, rs.sysopChatForeground, rs.sysopChatBackground);
    else
      SetColour(term, rs.userChatForeground, rs.userChatBackground);
    // The Alt-C that ends the chat comes back as 0: nothing to show.
    if (k != 0) WriteRaw(term, std::string(1, static_cast<char>(k)));
    // A carriage return is followed by a line feed so the text moves to a new line.
    if (k == 13) WriteRaw(term, "\n");
    // After the backspace, a blank and a second backspace erase the character and leave the cursor
    // in its place.
    if (k == 8) WriteRaw(term, " \b");
  } while (!term.rt.chatEnd);
  // The closing banner always starts on a fresh line.
  if (term.screen.WhereX() != 1) NewLine(term);
  PrintLine(term, "|08[|03c|11hat |03m|11ode |03t|11erminated|08]");
  NewLine(term);
  term.rt.inChat = false;
}

// A local session ends at once. Otherwise DTR is dropped and the line gets 2 seconds. If the
// carrier is still there, the modem is sent "+++" and "ATH0" with 1-second pauses, and DTR is
// dropped again before exiting with code 0.
void HangUp(Terminal& term) {
  term.rt.hungUp = true;
  if (term.caller.localMode) EndProgram(0);
  PortDropDtr(term);
  Idle(term, 2000);
  if (PortCarrier(term)) {
    SendRemote(term, "+++");
    Idle(term, 1000);
    SendRemote(term, "ATH0\r");
    Idle(term, 1000);
  }
  PortDropDtr(term);
  EndProgram(0);
}

void CarrierDropped(Terminal& term) {
  LocalMessage(term, "|03c|11arrier |03d|11ropped, |03r|11eturning |03t|11o |03b|11bs |08...\r\n");
  // The short idle gives the local message a moment before exit code 10.
  Idle(term, 10);
  EndProgram(10);
}

}  // namespace brim
