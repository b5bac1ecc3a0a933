// Everything the door shows the caller and every key it reads.
//
// Output goes to the caller's port (unless localMode) and, through
// LocalTerminal, to the sysop's local screen, byte for byte in the same
// order. Texts may hold pipe colour codes ("|00".."|15" text colour,
// "|16".."|23" and "|B0".."|B7" background) which Print turns into ANSI
// sequences for the caller and attribute changes on the local screen. The
// local screen's attribute is the one record of the current colour. The
// port holds the caller's bytes back until the door waits for a key, sleeps,
// runs a program or ends (FlushOutput), so that a screen goes out in a few
// large writes rather than one per print; something that runs long without
// waiting flushes its progress itself.
//
// Input comes from the port and the local keyboard. Cursor and editing keys
// (ANSI sequences from the caller, extended keys locally) come as a Key whose
// character is 0 and whose flag names the key; term.rt.lastKeyLocal tells
// where the last key came from. Every wait for a key polls every 10 ms and
// runs the session checks (time limit, inactivity, carrier, sysop keys),
// which may end the program (ProgramExit). Output never reports an error: bytes for a dead line
// are dropped.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "door/runtime_state.h"

namespace brim {

struct Terminal;

// --- output -------------------------------------------------------------

// Each byte to the port (unless localMode), then to the local screen; no
// pipe codes are interpreted.
void WriteRaw(Terminal& term, std::string_view text);
void WriteRawLine(Terminal& term, std::string_view text);  // text + CR LF
void NewLine(Terminal& term);                               // CR LF
// Each byte but NUL to the port only (ANSI sequences whose local effect is
// made directly on the local screen).
void SendRemote(Terminal& term, std::string_view text);

// The text with its pipe codes applied; every other character is written
// on its own, in order.
void Print(Terminal& term, std::string_view text);
void PrintLine(Terminal& term, std::string_view text);  // Print + CR LF
// Applies the pipe code at the start of `three` (fewer characters at the
// end of a text never form one). True when it was a code.
bool ApplyPipeCode(Terminal& term, std::string_view three);

// Colours 0-15 (PC text colours); the current colours, for saving and
// restoring around a change.
void SetForeground(Terminal& term, uint8_t colour);
void SetBackground(Terminal& term, uint8_t colour);
void SetColour(Terminal& term, uint8_t foreground, uint8_t background);
uint8_t CurrentForeground(const Terminal& term);  // bits 0-3 of the attribute
uint8_t CurrentBackground(const Terminal& term);  // bits 4-7 (blink counts as 8)

// Cursor and screen, on both screens. Columns and rows are 1-based and
// relative to the local window (rows 1-23 while the status line is shown).
void GotoXY(Terminal& term, int column, int row);
void ClearScreen(Terminal& term);
void ClearToEol(Terminal& term);
void SaveCursor(Terminal& term);     // ESC[s
void RestoreCursor(Terminal& term);  // ESC[u
void CursorLeft(Terminal& term, uint8_t count);
void CursorRight(Terminal& term, uint8_t count);
void GotoColumn(Terminal& term, int column);
void Beep(Terminal& term);  // the bell character to the caller

// Local screen only (never to the caller).
void WriteAt(Terminal& term, int column, int row, std::string_view text);
// Pipe codes "|nn" set the local text colour; the plain text also goes to
// the console's message channel (standard error when headless).
void LocalMessage(Terminal& term, std::string_view text);
// The sysop's alarm: the console bell; takes 450 ms.
void Alarm(Terminal& term);

// Sends what the port holds back; done before every wait, sleep and program.
void FlushOutput(Terminal& term);
// Flushes output, shows the local screen and sleeps `ms` milliseconds.
void Idle(Terminal& term, uint32_t ms);

// --- input --------------------------------------------------------------

// True if a key waits at the port (unless localMode) or the local keyboard,
// and then notes the activity time; otherwise sleeps 10 ms and gives false.
bool KeyWaiting(Terminal& term);
// One key: a character, or (character 0) a cursor or editing key named by
// `edit`; a remote DEL is 127 with keyDelete set.
struct Key {
  uint8_t character = 0;
  KeyFlags edit;
};
// Waits for one key, running the session checks on every pass, and handles
// the sysop's Alt keys itself; after a chat it gives character 0 with no
// key flag, which the menus take as a reason to draw themselves again.
Key ReadKey(Terminal& term);
// ReadKey's character, for menus that take characters only.
uint8_t GetKey(Terminal& term);
// A line editor over `maxLen` columns, starting with `defaultText`; Enter
// gives the edited text. ESC and Ctrl-Y clear the field, as in every other
// input field. With `fieldColour` the field shows on the input field
// background.
std::string InputLine(Terminal& term, std::string_view defaultText, uint8_t maxLen,
                      bool fieldColour);
// A Yes/No light bar; ESC does not end it.
bool YesNoBar(Terminal& term, bool defaultYes);
// The pause prompt and one key.
void Pause(Terminal& term);
// "Press any key..." and a wait without the session checks, so that the
// inactivity limit counts from the caller's key (used after long
// operations). A lost connection also ends the wait.
void PressAnyKey(Terminal& term);
// Local mode: the sysop has hung up with Alt-H. Remote: no carrier.
bool ConnectionLost(Terminal& term);

}  // namespace brim
