// The activity log (one file per node) and ERROR.LOG (shared by all nodes).
// Both are opened, appended to and closed for every entry, except that the
// activity log stays open while an ActivityLogHeldOpen lives.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/file_system.h"

namespace brim {

struct Terminal;

// Appends "% " + text to the node's activity log, creating it with its
// header first. Never fails visibly (but see AppendTextShared).
void LogLine(Terminal& term, std::string_view text);

// Keeps the node's activity log open (in term.activityLog) while it lives:
// a reply import writes a line or more for every reply. The log is no
// other node's, so holding it open keeps nobody out. Nested holds keep the
// outermost one's file.
class ActivityLogHeldOpen {
 public:
  explicit ActivityLogHeldOpen(Terminal& term);
  ~ActivityLogHeldOpen();
  ActivityLogHeldOpen(const ActivityLogHeldOpen&) = delete;
  ActivityLogHeldOpen& operator=(const ActivityLogHeldOpen&) = delete;

 private:
  Terminal& term_;
  bool opened_ = false;
};

// Appends an entry to ERROR.LOG in the door's start directory (the current
// directory before the start directory is known); a fatal entry ends
// the program with `level` after showing the message on the local screen.
void ErrorLog(Terminal& term, std::string_view message, uint16_t level, bool fatal);

// Opens a text file for appending, retrying as the retry policy says for
// logs (5000 attempts, 1 ms apart); when the last one fails, "Error
// accessing file!" on the local screen and exit code 0.
platform::FileHandle AppendTextShared(Terminal& term, std::string_view name);
// The same for reading an existing text file.
platform::FileHandle OpenTextShared(Terminal& term, std::string_view name);

}  // namespace brim
