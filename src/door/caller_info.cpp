#include "door/caller_info.h"

#include <string>
#include <vector>

#include "door/caller_io.h"
#include "door/serial_port.h"
#include "door/supervision.h"
#include "platform/program_exit.h"
#include "session/door_context.h"
#include "util/strings.h"

namespace brim {
namespace {

constexpr size_t kParameterWidth = 35;
constexpr size_t kDropPathWidth = 32;
constexpr size_t kNameWidth = 30;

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
    case 'P':
      caller.dropPath = util::Cut(rest, kDropPathWidth);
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
    ApplyParameter(caller, door, util::Cut(util::UpperCase(argument), kParameterWidth));
    if (caller.node == 0) caller.node = 1;
  }
  if (caller.dropPath.empty() || caller.dropPath.back() != '\\') caller.dropPath += '\\';
}

void ShowCommandLineHelp(Door& door) {
  const std::string program = door.os.env.ProgramPath();
  LocalMessage(door, "\r\n");
  LocalMessage(door, "|08[|11c|03ommand |11l|03ine |11h|03elp|08]\r\n\r\n");
  LocalMessage(door, " |07usage: |11" + program +
                         " |03[|08{|11-/|08}|03][|11command|03][|11paramaters|03]\r\n\r\n");
  LocalMessage(door, " |07note: both \"/\" and \"-\" will work as the command line prefix\r\n\r\n");
  LocalMessage(door,
               "|07 Parameters:\r\n"
               "\r\n"
               "   /L               : local mode (no modem i/o)\r\n"
               "   /N<node #>       : load node <node #>\r\n"
               "   /P<path>         : specify drop file path\r\n"
               "   /S               : specify user security level\r\n"
               "   /Z               : specify user real name\r\n"
               "   /?               : this help screen\r\n"
               "\r\n");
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
  if (caller.realName.empty() || caller.securityLevel == 0) ShowCommandLineHelp(door);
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
