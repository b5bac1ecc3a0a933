/*
 * Opens the debug trace, in the configured write mode, only when Debug is set; closing the trace
 * is given the console.
 */
#include "session/door_trace.h"

#include "session/door_context.h"

namespace brim {

void OpenDebugTrace(Door& door) {
  if (door.config.Debug)
    door.debug.Open(door.os.fs, WriteModeOf(door.config));
}

void CloseDebugTrace(Door& door) { door.debug.Close(door.os.console); }

}  // namespace brim
