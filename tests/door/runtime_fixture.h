// Small helpers for the door runtime tests.
#pragma once

#include <string>

#include "door/supervision.h"
#include "support/exit_code.h"
#include "support/test_door.h"

namespace brim::test {

// A call in progress: `minutes` left, the caller active just now.
inline void StartCall(TestDoor& t, uint16_t minutes = 60) {
  t.door.caller.timeLimit = minutes;
  t.door.term.rt.startTime = TimeOfDayNow(t.door.term);
  t.door.term.rt.lastActivity = t.door.term.rt.startTime;
  t.door.term.rt.lastShownMinutes = static_cast<int16_t>(minutes);
}

// Characters of an absolute screen row from `column`, `count` of them.
inline std::string ScreenText(const TestDoor& t, int column, int row, int count) {
  return t.door.term.screen.RowText(row).substr(static_cast<size_t>(column - 1),
                                           static_cast<size_t>(count));
}

}  // namespace brim::test
