/*
 * Sets up the caller record for one door run: the command line is read first, then either a local
 * login or the configured drop file fills the caller's details, and the port is opened only when
 * the session is remote. initdoor runs these steps in a fixed order: clock, command line, drop
 * file or local login, port, local screen, status line. ParseCommandLine leaves dropPath ending in
 * a backslash before ReadDropFile uses it. Help and a local login that lacks a name or level end
 * the program through ShowCommandLineHelp and never return.
 */
#include "door/caller_info.h"

#include <string>
#include <vector>

#include "door/caller_io.h"
#include "door/door_config.h"
#include "door/serial_port.h"
#include "door/supervision.h"
#include "door/terminal.h"
#include "door/usage.h"
#include "platform/program_exit.h"
#include "util/strings.h"

namespace brim {
namespace {

// Every argument except /P is uppercased and then cut to this many characters before it is
// applied.
constexpr size_t kParameterWidth = 35;
constexpr size_t kNameWidth = 30;

// /P takes a directory of any length; other parameters are cut.
bool IsDropPath(const std::string& p) {
  // Tested on the uppercased argument, so "-p" counts as well.
  return p.size() >= 2 && (p[0] == '/' || p[0] == '-') && p[1] == 'P';
}

// Anything not starting with '/' or '-' is ignored; `rest` is what follows the two-character
// switch, so "/N3" gives node 3 and "/S" alone gives StrToInt of an empty string.
void ApplyParameter(Terminal& term, CallerInfo& caller, const std::string& p) {
  if (p.size() < 2 || (p[0] != '/' && p[0] != '-')) return;
  const std::string rest = p.substr(2);
  switch (p[1]) {
    case '?':
      // ShowCommandLineHelp never returns, so '?' never reaches the local login case below.
      ShowCommandLineHelp(term);
    case 'L':
      caller.localLogin = true;
      break;
    case 'N':
      // Only the low 8 bits are kept, so "/N256" gives 0, which ParseCommandLine then turns into
      // 1.
      caller.node = static_cast<uint8_t>(util::StrToInt(rest));
      break;
    case 'P':  // a Linux node directory of any length
      caller.dropPath = rest;
      break;
    case 'S':
      caller.securityLevel = util::StrToInt(rest);
      break;
    case 'Z':
      // The name is already uppercased here; underscores stand for spaces, so "/ZA_B" becomes "A
      // B".
      caller.realName = util::Cut(rest, kNameWidth);
      for (char& c : caller.realName)
        if (c == '_') c = ' ';
      break;
    default:
      break;
  }
}

}  // namespace

void initdoor(Terminal& term, CallerInfo& caller, const DoorConfig& config) {
  // The start and activity times are set before anything can wait for a key, so the time and
  // inactivity limits count from here.
  term.rt.startTime = TimeOfDayNow(term);
  term.rt.lastActivity = term.rt.startTime;
  term.rt.lastShownMinutes = MinutesLeft(term);
  ParseCommandLine(term, caller);
  // The drop type comes from the configuration, never from the command line.
  caller.dropType = config.DropType;
  DebugLine(term.trace, "droptype " + util::IntToStr(caller.dropType) + " path " + caller.dropPath);
  if (caller.localLogin)
    LocalLogin(term, caller);
  else
    ReadDropFile(term, caller, caller.dropType);
  if (!caller.localMode) InitPort(term, config.Utf8Output, caller.lockedRate, 8, 'N', 1);
  term.screen.ClearWindow();
  if (term.runtime.statusLineEnabled) ShowStatusLine(term);
}

void ParseCommandLine(Terminal& term, CallerInfo& caller) {
  // Node 1 is the default when /N is absent; both local flags are cleared before the arguments are
  // applied.
  caller.localLogin = false;
  caller.localMode = false;
  caller.node = 1;
  for (const std::string& argument : term.os.env.Arguments()) {
    if (AsksForHelp(argument)) ShowCommandLineHelp(term);
    const std::string upper = util::UpperCase(argument);
    ApplyParameter(term, caller, IsDropPath(upper) ? upper : util::Cut(upper, kParameterWidth));
    // Checked after each argument, so a /N0 or a wrapped value never survives as node 0.
    if (caller.node == 0) caller.node = 1;
  }
  // An empty path becomes "\" alone.
  if (caller.dropPath.empty() || caller.dropPath.back() != '\\') caller.dropPath += '\\';
}

void ShowCommandLineHelp(Terminal& term) {
  LocalMessage(term, "\r\n|08[|11c|03ommand |11l|03ine |11h|03elp|08]\r\n\r\n|07");
  std::string usage;
  // The usage text's bare LF line ends become CR LF for the local screen.
  for (char c : UsageText()) usage += c == '\n' ? std::string("\r\n") : std::string(1, c);
  LocalMessage(term, usage + "\r\n");
  EndProgram(0);
}

void LocalLogin(Terminal& term, CallerInfo& caller) {
  DebugLine(term.trace, "local login");
  term.screen.ClearWindow();
  caller.timeLimit = 999;
  caller.comPort = 0;
  caller.baudRate = 0;
  caller.lockedRate = 0;
  caller.phone = "(000)000-0000";
  caller.birthDate = "01/01/80";
  caller.localMode = true;
  // Both a real name (/Z) and a non-zero level (/S) are needed; otherwise the message names what
  // is missing and the help screen ends the program with code 0.
  if (!caller.realName.empty() && caller.securityLevel != 0) return;
  std::string missing;
  if (caller.realName.empty()) missing += " /Z<real_name> (the sysop's name)";
  if (caller.realName.empty() && caller.securityLevel == 0) missing += " and";
  if (caller.securityLevel == 0) missing += " /S<level> (a security level other than 0)";
  LocalMessage(term, "|12A local session (/L) needs" + missing + ".\r\n");
  ShowCommandLineHelp(term);
}

void InitPort(Terminal& term, bool utf8, int32_t rate, uint8_t dataBits, char parity,
              uint8_t stopBits) {
  if (term.caller.localMode) return;
  // Failure rings the alarm and ends the program with exit code 5.
  if (!PortInit(term, utf8)) {
    LocalMessage(term, "|03e|11rror initializing fossil driver!\r\n");
    Alarm(term);
    EndProgram(5);
  }
  PortSetLine(term, static_cast<uint16_t>(rate), dataBits, parity, stopBits);
  PortStart(term);
}

bool IsSysop(const CallerInfo& caller, int16_t sysSec) { return caller.securityLevel >= sysSec; }

}  // namespace brim
