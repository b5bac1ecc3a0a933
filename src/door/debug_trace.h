// The debug trace "debug.txt": developer lines from every subsystem when the
// configuration key Debug is on. Each line is exactly the text given.
#pragma once

#include <string_view>

#include "platform/console.h"
#include "platform/file_system.h"

namespace brim {

class DebugTrace {
 public:
  // Creates (or empties) "debug.txt" in the file system's current directory;
  // a failure loses the lines silently.
  void Open(platform::FileSystem& fs, platform::OpenMode mode);
  // Writes the text and a line end while the trace is open.
  void Line(std::string_view text);
  // Closes the trace; a close that fails is told on the sysop's console,
  // never on standard output, which is the caller's line in a remote session.
  void Close(platform::Console& console);
  bool IsOpen() const { return file_.IsOpen(); }
  // The trace's descriptor, for a program whose messages join it; -1 when closed.
  int Descriptor() const { return file_.IsOpen() ? file_.fd() : -1; }

 private:
  platform::FileSystem* fs_ = nullptr;
  platform::FileHandle file_;
};

// The line on `trace`, as every subsystem writes it.
inline void DebugLine(DebugTrace& trace, std::string_view text) { trace.Line(text); }

}  // namespace brim
