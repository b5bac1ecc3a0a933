// Reading DOOR.SYS, DORINFOn.DEF and DOOR32.SYS into CallerInfo.
#include <algorithm>
#include <array>
#include <cstdint>
#include <string>

#include "door/caller_info.h"
#include "door/caller_io.h"
#include "door/logs.h"
#include "door/terminal.h"
#include "msgbase/file_access.h"
#include "platform/program_exit.h"
#include "util/strings.h"

namespace brim {
namespace {

constexpr size_t kMaxLine = 255;

// Text lines of a drop file: LF ends a line and a CR before it is dropped;
// a Ctrl-Z ends the file, as DOS text files do. Lines longer than a text
// field are cut.
class LineReader {
 public:
  LineReader(Terminal& term, platform::FileHandle& file) : term_(term), file_(file) {}

  // False at the end of the file (the line is then empty).
  bool Next(std::string& line) {
    line.clear();
    if (AtEnd()) return false;
    for (;;) {
      if (pos_ == got_ && !Fill()) return true;
      const char c = buffer_[pos_++];
      if (c == '\n') break;
      if (c == 26) {
        ended_ = true;
        break;
      }
      if (line.size() < kMaxLine + 1) line += c;
    }
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.size() > kMaxLine) line.resize(kMaxLine);
    return true;
  }

  // The file has no more lines.
  bool AtEnd() { return ended_ || (pos_ == got_ && !Fill()); }
  bool failed() const { return failed_; }

 private:
  bool Fill() {
    if (ended_) return false;
    pos_ = got_ = 0;
    if (term_.os.fs.Read(file_, buffer_.data(), buffer_.size(), got_) != platform::fserr::kOk) {
      failed_ = true;
      got_ = 0;
    }
    if (got_ == 0) ended_ = true;
    return got_ > 0;
  }

  Terminal& term_;
  platform::FileHandle& file_;
  std::array<char, 4096> buffer_{};
  size_t pos_ = 0, got_ = 0;
  bool ended_ = false, failed_ = false;
};

[[noreturn]] void DropFileMissing(Terminal& term, const std::string& name) {
  LocalMessage(term, "|03u|11nable to find |15" + name + "\r\n");
  Alarm(term);
  EndProgram(4);
}

void CheckRead(Terminal& term, const LineReader& reader, const std::string& name) {
  if (reader.failed()) ErrorLog(term, "Error reading drop file " + name, 255, true);
}

int32_t Num(const std::string& s) { return util::StrToInt(s); }

// The session's minutes are counted in signed 16 bits: more would wrap to
// a time already up.
uint16_t TimeLimit(const std::string& s) {
  return static_cast<uint16_t>(std::clamp<int32_t>(Num(s), 0, INT16_MAX));
}

// A remote node that ends up in local mode waits for keys nobody types; the
// BBS's log (standard error in a remote session) gets one line on why. The
// local screen is left as it is.
void ReportLocalMode(Terminal& term, const std::string& name, int missingLine) {
  if (missingLine > 0)
    term.os.console.Message(name + " ends before line " + util::IntToStr(missingLine) + "\n");
  else if (term.caller.localMode)
    term.os.console.Message("Local mode chosen by " + name + "\n");
}

// The number formed by the characters of `line` from position `from`
// (1-based), `count` of them.
int32_t NumberAt(const std::string& line, size_t from, size_t count) {
  return line.size() >= from ? Num(line.substr(from - 1, count)) : 0;
}

void ReadDoorSys(Terminal& term, CallerInfo& c) {
  const std::string name = c.dropPath + "DOOR.SYS";
  if (!FileExists(term.files, name)) DropFileMissing(term, name);
  platform::FileHandle file = OpenTextShared(term, name);
  LineReader reader(term, file);
  std::string line;
  int missing = 0;
  for (int n = 1; n <= 19; ++n) {
    if (!reader.Next(line) && missing == 0) missing = n;
    switch (n) {
      case 1: {
        const size_t colon = line.find(':');
        if (colon == 4) c.comPort = static_cast<uint8_t>(NumberAt(line, 4, 1));
        if (colon == 5) c.comPort = static_cast<uint8_t>(NumberAt(line, 4, 2));
        c.localMode = c.comPort == 0;
        c.portHandle = c.comPort;
        break;
      }
      case 2: c.baudRate = Num(line); break;
      case 4: c.node = static_cast<uint8_t>(Num(line)); break;
      case 5: c.lockedRate = Num(line); break;
      case 10: c.userName = util::Cut(line, 30); break;
      case 11: c.location = util::Cut(line, 30); break;
      case 12: c.phone = util::Cut(line, 14); break;
      case 15: c.securityLevel = Num(line); break;
      case 19: c.timeLimit = TimeLimit(line); break;
      default: break;
    }
  }
  for (int n = 20; n <= 32 && !reader.AtEnd(); ++n) {
    reader.Next(line);
    if (n == 26) c.userRecord = static_cast<uint16_t>(Num(line));
    if (n == 32) c.birthDate = util::Cut(line, 8);
  }
  CheckRead(term, reader, name);
  term.os.fs.Close(file);
  ReportLocalMode(term, name, missing);
}

void ReadDorinfo(Terminal& term, CallerInfo& c) {
  const std::string name = c.dropPath + "DORINFO" + util::IntToStr(c.node) + ".DEF";
  if (!FileExists(term.files, name)) DropFileMissing(term, name);
  platform::FileHandle file = OpenTextShared(term, name);
  LineReader reader(term, file);
  std::string line;
  int missing = 0;
  for (int n = 1; n <= 12; ++n) {
    if (!reader.Next(line) && missing == 0) missing = n;
    switch (n) {
      case 4:
        c.comPort = static_cast<uint8_t>(NumberAt(line, 4, 1));
        if (c.comPort == 0) c.localMode = true;
        break;
      case 5:
        c.baudRate = Num(util::FirstWord(util::TrimBlanks(line)));
        if (c.baudRate == 0) c.localMode = true;
        c.lockedRate = 38400;
        break;
      case 7: c.userName = util::Cut(line, 30); break;
      case 8:
        if (!line.empty()) c.userName = util::Cut(c.userName + " " + line, 30);
        break;
      case 9: c.location = util::Cut(line, 30); break;
      case 11: c.securityLevel = Num(line); break;
      case 12: c.timeLimit = TimeLimit(line); break;
      default: break;
    }
  }
  CheckRead(term, reader, name);
  term.os.fs.Close(file);
  ReportLocalMode(term, name, missing);
}

// The drop file of Linux BBSes: the connection is a descriptor the BBS
// leaves open, a serial line or a telnet socket.
void ReadDoor32Sys(Terminal& term, CallerInfo& c) {
  const std::string name = c.dropPath + "DOOR32.SYS";
  if (!FileExists(term.files, name)) DropFileMissing(term, name);
  platform::FileHandle file = OpenTextShared(term, name);
  LineReader reader(term, file);
  std::string line, realName;
  int missing = 0;
  for (int n = 1; n <= 11; ++n) {
    if (!reader.Next(line) && missing == 0) missing = n;
    switch (n) {
      case 1:
        c.localMode = Num(line) == 0;
        c.telnet = Num(line) == 2;
        break;
      case 2:
        c.portHandle = static_cast<uint32_t>(Num(line));
        c.comPort = c.localMode ? 0 : static_cast<uint8_t>(c.portHandle);
        break;
      case 3: c.baudRate = c.lockedRate = Num(line); break;
      case 5: c.userRecord = static_cast<uint16_t>(Num(line)); break;
      case 6: realName = util::Cut(line, 30); break;
      case 7: c.userName = util::Cut(line.empty() ? realName : line, 30); break;
      case 8: c.securityLevel = Num(line); break;
      case 9: c.timeLimit = TimeLimit(line); break;
      case 10: c.emulation = Num(line) == 0 ? 0 : 1; break;
      case 11:  // a missing node keeps /N, as no node is 0
        if (static_cast<uint8_t>(Num(line)) != 0) c.node = static_cast<uint8_t>(Num(line));
        break;
      default: break;  // 4: the BBS's name, which its parameter file gives
    }
  }
  // /Z, when given, names the caller as with the other drop files.
  if (c.realName.empty()) c.realName = util::UpperCase(realName);
  CheckRead(term, reader, name);
  term.os.fs.Close(file);
  ReportLocalMode(term, name, missing);
}

}  // namespace

void ReadDropFile(Terminal& term, CallerInfo& caller, uint8_t dropType) {
  if (dropType == droptype::kDoor32Sys)
    ReadDoor32Sys(term, caller);
  else if (dropType == droptype::kDoorSys)
    ReadDoorSys(term, caller);
  else if (dropType == droptype::kDorinfo)
    ReadDorinfo(term, caller);
}

}  // namespace brim
