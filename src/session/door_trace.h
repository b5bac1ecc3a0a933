// The door's debug trace, opened at start-up when the configuration key
// Debug is on and closed at the end of the run.
#pragma once

namespace brim {

struct Door;

void OpenDebugTrace(Door& door);
void CloseDebugTrace(Door& door);

}  // namespace brim
