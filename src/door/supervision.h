// Session supervision: the time limit, the inactivity limit, the carrier,
// the sysop's status line on row 25 and the sysop's Alt keys (chat, hang-up,
// kick, help line). All of it runs from inside the key wait of GetKey; there
// is no timer. Operations marked "may end the program" throw ProgramExit with
// the exit code the BBS sees: 0 time up, inactivity, hang-up; 10 carrier
// lost; 69 kicked by the sysop.
#pragma once

#include <cstdint>

#include "door/runtime_state.h"

namespace brim {

struct Terminal;

struct Elapsed {
  int32_t hours = 0, minutes = 0, seconds = 0;
};

// Time from `then` to `now`; passing midnight once is allowed. A clock that
// went back within the hour gives 0 minutes.
Elapsed ElapsedTime(const TimeOfDay& now, const TimeOfDay& then);
// The time of day of the door's clock.
TimeOfDay TimeOfDayNow(Terminal& term);
// timeLimit minus the whole minutes since the door started.
int16_t MinutesLeft(Terminal& term);

// Time limit and inactivity (may end the program), then the status line's
// minutes when they changed.
void CheckSession(Terminal& term);
// Draws row 25 (local screen only) and sets the window to rows 1-23.
void ShowStatusLine(Terminal& term);
void ShowHelpLine(Terminal& term);

// An extended key from the local keyboard; true when the sysop key used it
// (Alt-Z, Alt-C). Alt-H and Alt-K end the program.
bool SysopKey(Terminal& term, uint8_t scanCode);
// Chat between sysop and caller until the sysop presses Alt-C again.
void Chat(Terminal& term);
// Hangs up the line and ends the program with exit code 0.
[[noreturn]] void HangUp(Terminal& term);
// The carrier message on the local screen; exit code 10.
[[noreturn]] void CarrierDropped(Terminal& term);

}  // namespace brim
