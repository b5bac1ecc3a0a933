/*
 * Writes developer lines to debug.txt only while Debug is set and the file was created; each line
 * is the given text plus CR LF, written through the platform file system.
 */
#include "session/debug_trace.h"

#include <string>

#include "session/door_context.h"

namespace brim {

void OpenDebugTrace(Door& door) {
  if (!door.config.Debug) return;
  platform::FileHandle f;
  // The open mode comes from the configuration's WriteMode value.
  if (door.os.fs.Create("debug.txt", static_cast<platform::OpenMode>(door.config.WriteMode), f) ==
      platform::fserr::kOk) {
    door.debug.file = std::move(f);
  }
}

void DebugLine(Door& door, std::string_view text) {
  if (!door.config.Debug || !door.debug.file.IsOpen()) return;
  std::string line(text);
  line += "\r\n";
  // The write's result is not checked; a failed write loses the line.
  door.os.fs.Write(door.debug.file, line.data(), line.size());
}

void CloseDebugTrace(Door& door) {
  if (!door.debug.file.IsOpen()) return;
  if (door.os.fs.Close(door.debug.file) != platform::fserr::kOk) {
    door.os.console.Message("Error closing debug file\n");  // never onto the caller's line
  }
}

}  // namespace brim
