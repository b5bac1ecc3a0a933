#include "door/caller_info.h"

#include <string>
#include <vector>

#include "door/caller_io.h"
#include "door/serial_port.h"
#include "door/supervision.h"
#include "door/usage.h"
#include "platform/program_exit.h"
#include "session/door_context.h"
#include "util/strings.h"

namespace brim {
namespace {

constexpr size_t kParameterWidth = 35;
constexpr size_t kNameWidth = 30;

// /P takes a directory of any length; other parameters are cut.
bool IsDropPath(const std::string& p) {
  return p.size() >= 2 && (p[0] == '/' || p[0] == '-') && p[1] == 'P';
}

void ApplyParameter(CallerInfo& caller, Door& door, const std::string& p) {
  if (p.size() < 2 || (p[0] != '/' && p[0] != '-')) return;
  const std::string rest = p.substr(2);
  switch (p[1]) {
    case '?':
      ShowCommandLineHelp(door);
    case 'L':
      caller.localLogin = true;
      break;
    case 'N':
      caller.node = static_cast<uint8_t>(util::StrToInt(rest));
      break;
    case 'P':  // a Linux node directory of any length
      caller.dropPath = rest;
      break;
    case 'S':
      caller.securityLevel = util::StrToInt(rest);
      break;
    case 'Z':
      caller.realName = util::Cut(rest, kNameWidth);
      for (char& c : caller.realName)
        if (c == '_') c = ' ';
      break;
    default:
      break;
  }
}

}  // namespace

void initdoor(Door& door) {
  door.rt.startTime = TimeOfDayNow(door);
  door.rt.lastActivity = door.rt.startTime;
  door.rt.lastShownMinutes = MinutesLeft(door);
  ParseCommandLine(door);
  CallerInfo& caller = door.caller;
  caller.dropType = door.config.DropType;
  DebugLine(door, "droptype " + util::IntToStr(caller.dropType) + " path " + caller.dropPath);
  if (caller.localLogin)
    LocalLogin(door);
  else
    ReadDropFile(door, caller.dropType);
  if (!caller.localMode) InitPort(door, caller.lockedRate, 8, 'N', 1);
  door.screen.ClearWindow();
  if (door.runtime.statusLineEnabled) ShowStatusLine(door);
}

void ParseCommandLine(Door& door) {
  CallerInfo& caller = door.caller;
  caller.localLogin = false;
  caller.localMode = false;
  caller.node = 1;
  for (const std::string& argument : door.os.env.Arguments()) {
    if (AsksForHelp(argument)) ShowCommandLineHelp(door);
    const std::string upper = util::UpperCase(argument);
    ApplyParameter(caller, door, IsDropPath(upper) ? upper : util::Cut(upper, kParameterWidth));
    if (caller.node == 0) caller.node = 1;
  }
  if (caller.dropPath.empty() || caller.dropPath.back() != '\\') caller.dropPath += '\\';
}

void ShowCommandLineHelp(Door& door) {
  LocalMessage(door, "\r\n|08[|11c|03ommand |11l|03ine |11h|03elp|08]\r\n\r\n|07");
  std::string usage;
  for (char c : UsageText()) usage += c == '\n' ? std::string("\r\n") : std::string(1, c);
  LocalMessage(door, usage + "\r\n");
  EndProgram(0);
}

void LocalLogin(Door& door) {
  DebugLine(door, "local login");
  door.screen.ClearWindow();
  CallerInfo& caller = door.caller;
  caller.timeLimit = 999;
  caller.comPort = 0;
  caller.baudRate = 0;
  caller.lockedRate = 0;
  caller.phone = "(000)000-0000";
  caller.birthDate = "01/01/80";
  caller.localMode = true;
  if (!caller.realName.empty() && caller.securityLevel != 0) return;
  std::string missing;
  if (caller.realName.empty()) missing += " /Z<real_name> (the sysop's name)";
  if (caller.realName.empty() && caller.securityLevel == 0) missing += " and";
  if (caller.securityLevel == 0) missing += " /S<level> (a security level other than 0)";
  LocalMessage(door, "|12A local session (/L) needs" + missing + ".\r\n");
  ShowCommandLineHelp(door);
}

void InitPort(Door& door, int32_t rate, uint8_t dataBits, char parity, uint8_t stopBits) {
  if (door.caller.localMode) return;
  if (!PortInit(door)) {
    LocalMessage(door, "|03e|11rror initializing fossil driver!\r\n");
    Alarm(door);
    EndProgram(5);
  }
  PortSetLine(door, static_cast<uint16_t>(rate), dataBits, parity, stopBits);
  PortStart(door);
}

bool IsSysop(const Door& door) { return door.caller.securityLevel >= door.config.SysSec; }

}  // namespace brim
