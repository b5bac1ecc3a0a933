#include "door/logs.h"

#include <string>

#include "door/caller_io.h"
#include "msgbase/file_access.h"
#include "platform/program_exit.h"
#include "session/door_context.h"
#include "util/dates.h"
#include "util/strings.h"

namespace brim {
namespace {

constexpr int kSharedOpenAttempts = 5000;
const std::string kCrLf = "\r\n";

void WriteText(Door& door, platform::FileHandle& f, const std::string& text) {
  door.os.fs.Write(f, text.data(), text.size());
}

std::string ActivityLogName(const Door& door) {
  return door.config.LogPath + door.config.LogFile + util::IntToStr(door.caller.node) + ".LOG";
}

// Entries written while the work directory is current would be wiped with
// it by the next session: the log is the start directory's, which every
// node shares. Before the start directory is known, that is the current one.
std::string ErrorLogName(const Door& door) {
  const std::string& dir = door.session.startDir;
  return dir.empty() ? "ERROR.LOG" : dir + "\\ERROR.LOG";
}

std::string LogRule() {
  return std::string("\xF9-") + util::RepeatChar('\xC4', 74) + "-\xF9";
}

[[noreturn]] void GiveUpOnSharedFile(Door& door) {
  LocalMessage(door, "Error accessing file!\r\n");
  EndProgram(0);
}

platform::FileHandle RetryShared(Door& door, std::string_view name, bool append) {
  for (int attempt = 0; attempt < kSharedOpenAttempts; ++attempt) {
    platform::FileHandle f;
    uint16_t err = append ? door.os.fs.OpenAppend(name, f)
                          : door.os.fs.Open(name, platform::kModeRead, f);
    if (err == platform::fserr::kOk) return f;
    door.os.clock.SleepMs(1);
  }
  GiveUpOnSharedFile(door);
}

}  // namespace

platform::FileHandle AppendTextShared(Door& door, std::string_view name) {
  return RetryShared(door, name, true);
}

platform::FileHandle OpenTextShared(Door& door, std::string_view name) {
  return RetryShared(door, name, false);
}

void LogLine(Door& door, std::string_view text) {
  const std::string name = ActivityLogName(door);
  if (!FileExists(door.store, name)) {
    platform::FileHandle f = AppendTextShared(door, name);
    const std::string today = util::DateString(door.os.clock.Now(), '/');
    WriteText(door, f, LogRule() + kCrLf + "  " + door.runtime.doorName + " log file" + kCrLf +
                           "  [Created " + today + "]" + kCrLf + LogRule() + kCrLf + kCrLf);
    door.os.fs.Close(f);
  }
  platform::FileHandle f = AppendTextShared(door, name);
  WriteText(door, f, util::Cut("% " + std::string(text), 255) + kCrLf);
  door.os.fs.Close(f);
}

void ErrorLog(Door& door, std::string_view message, uint16_t level, bool fatal) {
  auto& fs = door.os.fs;
  const std::string name = ErrorLogName(door);
  platform::FileHandle f;
  if (fs.Open(name, platform::kModeRead, f) != platform::fserr::kOk) {
    if (fs.Create(name, platform::kModeReadWrite, f) == platform::fserr::kOk) {
      WriteText(door, f, util::RepeatChar('\xC4', 79) + kCrLf + " Error Log" + kCrLf +
                             util::RepeatChar('\xC4', 9) + "\xC2" + util::RepeatChar('\xC4', 69) +
                             kCrLf);
    }
  }
  if (f.IsOpen()) fs.Close(f);
  if (fs.OpenAppend(name, f) == platform::fserr::kOk) {
    std::string entry = "Date: " + util::DateString(door.os.clock.Now(), '-') + kCrLf +
                        "Error Node: " + util::IntToStr(door.caller.node) + kCrLf +
                        std::string(message) + kCrLf;
    if (fatal) entry += "Exiting At ErrorLevel " + util::IntToStr(level) + kCrLf;
    WriteText(door, f, entry);
    fs.Close(f);
  }
  door.rt.errorLevel = level;
  if (!fatal) return;
  door.screen.SetAttribute(7);
  door.screen.ClearWindow();
  door.screen.SetAttribute(12);
  for (char c : message) door.screen.Put(static_cast<uint8_t>(c));
  door.screen.Put('\r');
  door.screen.Put('\n');
  door.screen.SetAttribute(7);
  door.os.console.Message(std::string(message) + "\n");
  EndProgram(door.rt.errorLevel);
}

}  // namespace brim
