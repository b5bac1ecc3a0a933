// The debug trace "debug.txt": developer lines from every subsystem when the
// configuration key Debug is on. Each line is exactly the text given.
#pragma once

#include <string_view>

#include "platform/file_system.h"

namespace brim {

struct Door;

struct DebugTrace {
  platform::FileHandle file;
};

// Creates (or empties) "debug.txt" in the current directory when Debug is
// on; a failure loses the lines silently.
void OpenDebugTrace(Door& door);
// Writes the text and a line end when the trace is open.
void DebugLine(Door& door, std::string_view text);
// Closes the trace; "Error closing debug file" to the sysop's console on failure.
void CloseDebugTrace(Door& door);

}  // namespace brim
