// CallerInfo (the caller and the connection, from the command line and the
// drop file) and RuntimeSettings (the runtime's names, prompts and colours).
// Both are filled once by initdoor and read for the rest of the run; only
// the session flow changes a few names afterwards.
//
// Drop files: dropType 4 reads DOOR32.SYS, 3 DOOR.SYS, 2 DORINFOn.DEF, any
// other value none. A missing drop file ends the program with exit code 4 and a
// port that cannot be used with 5; /? ends it with 0 after the help screen.
#pragma once

#include <cstdint>
#include <string>

namespace brim {

struct Terminal;
struct DoorConfig;

struct CallerInfo {
  std::string userName;   // at most 30
  std::string realName;   // at most 30
  std::string location;   // at most 30
  std::string phone;      // at most 14
  std::string birthDate;  // at most 8
  int32_t securityLevel = 0;
  uint16_t timeLimit = 0;  // minutes
  uint16_t userRecord = 0;
  uint8_t node = 1;
  uint8_t comPort = 0;
  uint32_t portHandle = 0;
  bool telnet = false;  // the connection speaks telnet (DOOR32.SYS type 2)
  uint8_t emulation = 1;  // DOOR32.SYS: 0 ASCII, else ANSI; output is ANSI either way
  int32_t baudRate = 0;
  int32_t lockedRate = 0;
  bool localLogin = false;
  bool localMode = false;
  std::string dropPath;  // always ends in "\"
  uint8_t dropType = 0;
};

namespace droptype {
inline constexpr uint8_t kDorinfo = 2, kDoorSys = 3, kDoor32Sys = 4;
}

struct RuntimeSettings {
  std::string doorName = "Generic Door";
  std::string sysopName = "SysOp";
  std::string bbsName = "BBS";
  int16_t inactivityMinutes = 5;
  bool statusLineEnabled = true;
  uint8_t statusBackground = 1;
  uint8_t statusFrameColour = 8;
  uint8_t statusTextColour = 7;
  uint8_t statusHighlightColour = 15;
  uint8_t inputFieldBackground = 7;
  uint8_t sysopChatForeground = 15;
  uint8_t sysopChatBackground = 0;
  uint8_t userChatForeground = 7;
  uint8_t userChatBackground = 0;
  std::string pausePrompt = "|08[|03p|11aused|08]";
  std::string morePrompt = "|08-|07- M|15ore [Y/n]?";
  std::string timeUpMessage = "|07S|15orry, time's up!  |07R|15eturning to BBS ...";
  std::string inactivityMessage = "|03i|11nactivity |03t|11imeout, hanging up ...";
  std::string kickMessage = "|08% |07returning to bbs |08%";
  std::string yesBar = "|00|B7 Yes |B0|08 No ";
  std::string noBar = "|08|B0 Yes |B7|00 No |B0|07";
};

// Command line, drop file, port, local screen and status line, in that
// order, filling `caller` (the record the terminal reads); runs once per
// program run.
void initdoor(Terminal& term, CallerInfo& caller, const DoorConfig& config);

// The steps of initdoor, for it and for tests.
void ParseCommandLine(Terminal& term, CallerInfo& caller);
[[noreturn]] void ShowCommandLineHelp(Terminal& term);  // exit code 0
void ReadDropFile(Terminal& term, CallerInfo& caller, uint8_t dropType);
void LocalLogin(Terminal& term, CallerInfo& caller);
// `utf8`: the caller's text goes out as UTF-8.
void InitPort(Terminal& term, bool utf8, int32_t rate, uint8_t dataBits, char parity,
              uint8_t stopBits);

// The sysop test: the caller's level is at least SysSec.
bool IsSysop(const CallerInfo& caller, int16_t sysSec);

}  // namespace brim
