// The door runtime's own state: key flags, the local terminal's parser,
// the session supervision's times and flags, the error level.
#pragma once

#include <cstdint>
#include <string>

namespace brim {

struct TimeOfDay {
  uint16_t hour = 0, minute = 0, second = 0;
};

struct KeyFlags {
  bool keyUp = false, keyDown = false, keyLeft = false, keyRight = false;
  bool keyHome = false, keyEnd = false, keyDelete = false;
};

struct LocalTerminalState {
  enum class Mode { Normal, AfterEsc, Sequence } mode = Mode::Normal;
  std::string params;  // at most 255
  int savedColumn = 0, savedRow = 0;
};

struct DoorRuntime {
  bool lastKeyLocal = false;
  LocalTerminalState terminal;
  TimeOfDay startTime;
  TimeOfDay lastActivity;
  int16_t lastShownMinutes = 0;
  bool hungUp = false, inChat = false, chatEnd = false;
  bool helpLineShown = false;  // the sysop's help line stands where the status line was
  uint16_t errorLevel = 0;
};

}  // namespace brim
