/*
 * Writes the two logs. The per-node activity log goes through shared opens that retry and end the
 * program when the retries run out. ERROR.LOG goes through plain opens whose failures are ignored.
 * LogLine uses term.activityLog while an ActivityLogHeldOpen keeps it open, and otherwise opens,
 * appends and closes. ErrorLog records the error level and, when the entry is fatal, shows the
 * message and exits with that level.
 */
#include "door/logs.h"

#include <string>

#include "door/caller_io.h"
#include "door/terminal.h"
#include "msgbase/file_access.h"
#include "platform/program_exit.h"
#include "util/dates.h"
#include "util/strings.h"

namespace brim {
namespace {

const std::string kCrLf = "\r\n";

void WriteText(Terminal& term, platform::FileHandle& f, const std::string& text) {
  term.os.fs.Write(f, text.data(), text.size());
}

std::string ActivityLogName(const Terminal& term) {
  // Nothing is added between logPath and logFile, so logPath must already end in its separator.
  // With logFile "Brim" and node 3, the name ends in "Brim3.LOG".
  return term.logs.logPath + term.logs.logFile + util::IntToStr(term.caller.node) + ".LOG";
}

// Entries written while the work directory is current would be wiped with
// it by the next session: the log is the start directory's, which every
// node shares. Before the start directory is known, that is the current one.
std::string ErrorLogName(const Terminal& term) {
  const std::string& dir = term.logs.startDir;
  return dir.empty() ? "ERROR.LOG" : dir + "\\ERROR.LOG";
}

std::string LogRule() {
  // 78 bytes: two at each end around 74 repeats.
  return std::string("\xF9-") + util::RepeatChar('\xC4', 74) + "-\xF9";
}

[[noreturn]] void GiveUpOnSharedFile(Terminal& term) {
  LocalMessage(term, "Error accessing file!\r\n");
  // Exits with code 0 here, whereas a fatal ErrorLog exits with its own level.
  EndProgram(0);
}

platform::FileHandle RetryShared(Terminal& term, std::string_view name, bool append) {
  platform::FileHandle f;
  // The open is repeated as the log retry policy allows, and only the final result is checked.
  const uint16_t err = Retry(term.files.retry.logOpen, term.os.clock, [&] {
    return append ? term.os.fs.OpenAppend(name, f) : term.os.fs.Open(name, platform::kModeRead, f);
  });
  if (err != platform::fserr::kOk) GiveUpOnSharedFile(term);
  return f;
}

// The activity log opened for appending, made with its header first when
// it does not exist.
platform::FileHandle OpenActivityLog(Terminal& term) {
  const std::string name = ActivityLogName(term);
  // Existence is tested before the open, so the header goes only into a file that was absent when
  // this call began.
  const bool made = !FileExists(term.files, name);
  platform::FileHandle f = AppendTextShared(term, name);
  if (made) {
    const std::string today = util::DateString(term.os.clock.Now(), '/');
    WriteText(term, f, LogRule() + kCrLf + "  " + term.runtime.doorName + " log file" + kCrLf +
                           "  [Created " + today + "]" + kCrLf + LogRule() + kCrLf + kCrLf);
  }
  return f;
}

}  // namespace

platform::FileHandle AppendTextShared(Terminal& term, std::string_view name) {
  return RetryShared(term, name, true);
}

platform::FileHandle OpenTextShared(Terminal& term, std::string_view name) {
  return RetryShared(term, name, false);
}

void LogLine(Terminal& term, std::string_view text) {
  // The "% " prefix counts inside the 255-character cut, so at most 253 characters of text
  // survive. CR LF is added after the cut.
  const std::string line = util::Cut("% " + std::string(text), 255) + kCrLf;
  // While a hold keeps the log open, the line goes into that handle, and the hold closes it.
  if (term.activityLog.IsOpen()) return WriteText(term, term.activityLog, line);
  platform::FileHandle f = OpenActivityLog(term);
  WriteText(term, f, line);
  term.os.fs.Close(f);
}

ActivityLogHeldOpen::ActivityLogHeldOpen(Terminal& term) : term_(term) {
  // An already open log belongs to an outer hold. This hold leaves opened_ false, so its
  // destructor will not close the log.
  if (term.activityLog.IsOpen()) return;
  term.activityLog = OpenActivityLog(term);
  opened_ = true;
}

ActivityLogHeldOpen::~ActivityLogHeldOpen() {
  if (opened_ && term_.activityLog.IsOpen()) term_.os.fs.Close(term_.activityLog);
}

void ErrorLog(Terminal& term, std::string_view message, uint16_t level, bool fatal) {
  auto& fs = term.os.fs;
  const std::string name = ErrorLogName(term);
  platform::FileHandle f;
  // The read open only tests whether the file exists. If it fails, the file is created with its
  // header. Whichever handle is open is then closed, and the entry goes in through a fresh append
  // open. A failure at any of these steps only loses the entry.
  if (fs.Open(name, platform::kModeRead, f) != platform::fserr::kOk) {
    if (fs.Create(name, platform::kModeReadWrite, f) == platform::fserr::kOk) {
      WriteText(term, f, util::RepeatChar('\xC4', 79) + kCrLf + " Error Log" + kCrLf +
                             util::RepeatChar('\xC4', 9) + "\xC2" + util::RepeatChar('\xC4', 69) +
                             kCrLf);
    }
  }
  if (f.IsOpen()) fs.Close(f);
  if (fs.OpenAppend(name, f) == platform::fserr::kOk) {
    std::string entry = "Date: " + util::DateString(term.os.clock.Now(), '-') + kCrLf +
                        "Error Node: " + util::IntToStr(term.caller.node) + kCrLf +
                        std::string(message) + kCrLf;
    if (fatal) entry += "Exiting At ErrorLevel " + util::IntToStr(level) + kCrLf;
    WriteText(term, f, entry);
    fs.Close(f);
  }
  // The level is recorded before the fatal check, so a non-fatal entry also leaves it in
  // term.rt.errorLevel.
  term.rt.errorLevel = level;
  if (!fatal) return;
  // The screen is cleared in attribute 7, the message is drawn in 12 and 7 is restored, so later
  // output does not keep the message's colour.
  term.screen.SetAttribute(7);
  term.screen.ClearWindow();
  term.screen.SetAttribute(12);
  for (char c : message) term.screen.Put(static_cast<uint8_t>(c));
  term.screen.Put('\r');
  term.screen.Put('\n');
  term.screen.SetAttribute(7);
  term.os.console.Message(std::string(message) + "\n");
  EndProgram(term.rt.errorLevel);
}

}  // namespace brim
