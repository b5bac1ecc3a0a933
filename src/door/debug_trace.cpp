/*
 * Keeps the trace file and the file system that made it. Open stores both only when creating
 * succeeds, so until then Line and Close do nothing.
 */
#include "door/debug_trace.h"

#include <string>

namespace brim {

void DebugTrace::Open(platform::FileSystem& fs, platform::OpenMode mode) {
  platform::FileHandle f;
  if (fs.Create("debug.txt", mode, f) != platform::fserr::kOk) return;
  fs_ = &fs;
  file_ = std::move(f);
}

void DebugTrace::Line(std::string_view text) {
  if (!file_.IsOpen()) return;
  std::string line(text);
  // CR LF ends every line, whatever the host's own line end.
  line += "\r\n";
  fs_->Write(file_, line.data(), line.size());
}

void DebugTrace::Close(platform::Console& console) {
  if (!file_.IsOpen()) return;
  if (fs_->Close(file_) != platform::fserr::kOk) console.Message("Error closing debug file\n");
}

}  // namespace brim
