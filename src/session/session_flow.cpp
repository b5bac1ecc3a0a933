/*
 * Runs one door session from start to end. DoorMain records the start directory, then StartUp
 * reads the configuration, the BBS's parameter, area, access and last-user files, and the caller's
 * stored settings into the Door. A loop then names the next packet, rebuilds the status texts,
 * draws the menu and runs the command for one key. It repeats until a command sets quitRequested
 * or the connection drops. Shutdown logs the end, saves the caller's settings and cleans the work
 * directory; door.session holds the state that the loop and the commands share.
 */
#include "session/session_flow.h"

#include <string>

#include "bbs/access.h"
#include "bbs/area_table.h"
#include "bbs/last_user.h"
#include "bbs/open_area.h"
#include "bbs/system_params.h"
#include "bbs/user_settings.h"
#include "door/caller_info.h"
#include "door/caller_io.h"
#include "door/debug_trace.h"
#include "door/logs.h"
#include "door/screen_files.h"
#include "door/supervision.h"
#include "packet/packet_name.h"
#include "session/config_menu.h"
#include "session/door_context.h"
#include "session/door_trace.h"
#include "session/download_command.h"
#include "session/packet_formats.h"
#include "session/read_configuration.h"
#include "session/upload_command.h"
#include "session/work_directory.h"
#include "transfer/archivers.h"
#include "transfer/archiving.h"
#include "transfer/protocols.h"
#include "util/build_info.h"
#include "util/dates.h"
#include "util/strings.h"

namespace brim {
namespace {

// For example, "Xfer Protocol   :" is 17 characters, leaving 13 for a blank and the protocol's
// name.
constexpr size_t kStatusWidth = 30;

std::string Num(int64_t n) { return util::IntToStr(n); }

// The record the caller starts with when brimuser.dat does not know them.
void PrepareUserSettings(Door& door) {
  UserSettings fresh;
  // Name and alias are cut to the user file's name width.
  fresh.name = util::Cut(door.caller.realName, userfile::kNameWidth);
  fresh.alias = util::Cut(door.caller.userName, userfile::kNameWidth);
  fresh.level = static_cast<int16_t>(door.caller.securityLevel);
  door.user = fresh;
}

void TraceLastUserDate(Door& door) {
  // lastDate holds Unix time; it is split into fields only for this trace line.
  const util::DateTime d = util::UnixToDateTime(door.user.lastDate);
  DebugLine(door.debug, "Converted LastUserDate " + Num(d.year) + " " + Num(d.month) + " " +
                      Num(d.day) + " " + Num(d.hour));
}

void ShowInformation(Door& door) {
  SetBackground(door.term, 0);
  ClearScreen(door.term);
  ShowAnsiFile(door.term, door.session.startDir + "\\qwk.inf", true);
  // The menu would be drawn over the last page before it could be read.
  Pause(door.term);
  LogLine(door.term, "Read information file.");
}

void TogglePacketType(Door& door) {
  LogLine(door.term, "Toggling package type");
  PacketType& type = door.session.packetType;
  // BlueWave becomes Qwk; Qwk, or any other value, becomes BlueWave.
  type = type == PacketType::BlueWave ? PacketType::Qwk : PacketType::BlueWave;
  // Kept for the next call with the caller's other settings.
  door.user.qwkPackets = type == PacketType::Qwk;
}

}  // namespace

void StartUp(Door& door) {
  ReadConfiguration(door);
  if (door.config.Debug) OpenDebugTrace(door);
  // The build's identification stays out of the BBS's log.
  DebugLine(door.debug, "Compiled by " + BuildTools() + " on " + BuildDate());
  DebugLine(door.debug, std::string("BRIM for ") + "OS/2" + " V" + kDoorVersion + " compiled " +
                      BuildTools() + " on " + BuildDate());
  DebugLine(door.debug, "--------");
  DebugLine(door.debug, "initdoor");
  initdoor(door.term, door.caller, door.config);
  // The node is copied only after initdoor, which is handed door.caller, has run.
  door.store.node = door.caller.node;
  DebugLine(door.debug, "getprmstrings");
  // The areaBase, accessBase and rootName used below come from door.params, which this call is
  // given, so it must run first.
  getprmstrings(door.term, ReadModeOf(door.config), door.config.PrmPath, door.params, door.runtime);
  const CallerInfo& caller = door.caller;
  DebugLine(door.debug, "User  :" + caller.userName + " " + caller.realName);
  DebugLine(door.debug, "level :" + Num(caller.securityLevel));
  DebugLine(door.debug, "about to load index");
  LoadAreaTable(door.term, ReadModeOf(door.config),
                AreaIndexName(door.params.areaBase, door.config.Desqview, door.session.startDir),
                door.params.areaBase, door.areas);
  DebugLine(door.debug, "about to readaccesslevels");
  LoadAccessClasses(door.term, ReadModeOf(door.config), door.params.accessBase, door.classes);
  DebugLine(door.debug, "Checking LastUS" + Num(caller.node) + ".bbs");
  ReadLastUser(door.term, door.config, caller.node, door.lastUser);
  // Seeds door.user from the caller before LoadUserSettings looks the caller up by it.
  PrepareUserSettings(door);
  DebugLine(door.debug, "Reading BRIM User Record for " + door.user.name);
  // The index is kept for Shutdown, which saves the record back under it.
  door.session.userRecordIndex =
      LoadUserSettings(door.store, door.debug, UserFileModesOf(door.config), door.user);
  DebugLine(door.debug, "User Stats " + caller.realName + " level " + Num(caller.securityLevel));
  // At most 30 characters of the last-user location are kept.
  door.caller.location = util::Cut(LastUserLocation(door.lastUser), 30);
  DebugLine(door.debug, "location " + caller.location);
  TraceLastUserDate(door);
  DebugLine(door.debug, "Access is now " + Num(caller.securityLevel));
  LogLine(door.term, "User: " + caller.realName + " " + caller.userName);
  door.session.quitRequested = false;
  door.download = DownloadState{};
  // The packet size shown on the menu and given to every download.
  door.session.maxMessages = 500;
  DebugLine(door.debug, "BBS Name    : " + door.runtime.bbsName);
  DebugLine(door.debug, "Rootname    : " + door.params.rootName);
  DebugLine(door.debug, "Sysop Name  : " + door.runtime.sysopName);
  DebugLine(door.debug, "Sysop Sec   : " + Num(door.config.SysSec));
}

void BuildStatusTexts(Door& door) {
  SessionState& s = door.session;
  // A stored number that names nothing shows no name; an archiver number
  // counts whole here, not by its low byte.
  std::string protocol = "Xfer Protocol   :";
  if (const Protocol* p = FindProtocol(door.user.protocol))
    protocol += std::string(" ") + p->statusName;
  std::string archiver = "Archiver        :";
  const Archiver* a = FindArchiver(door.user.archiver);
  if (a && a->choice == door.user.archiver) archiver += std::string(" ") + a->statusName;
  s.protocolText = util::Cut(protocol, kStatusWidth);
  s.archiverText = util::Cut(archiver, kStatusWidth);
  // For example, "Packet Size     : 500" is 21 characters, within the width.
  s.sizeText = util::Cut("Packet Size     : " + Num(s.maxMessages), kStatusWidth);
}

namespace {

// A remote caller has no status line; the menu shows the time left instead.
void ShowTimeLeft(Door& door) {
  if (door.caller.localMode) return;
  SetColour(door.term, 7, 0);
  GotoXY(door.term, 4, 20);
  ClearToEol(door.term);
  Print(door.term, "Minutes left for this call: " + Num(MinutesLeft(door.term)));
}

}  // namespace

// Draws Main.ans, then writes the three status texts over it, so BuildStatusTexts must have run
// first.
void DrawMainMenu(Door& door) {
  const SessionState& s = door.session;
  SetBackground(door.term, 0);
  ClearScreen(door.term);
  ShowAnsiFile(door.term, s.startDir + "\\Main.ans", false);
  SetColour(door.term, 14, 1);
  GotoXY(door.term, 37, 13);
  Print(door.term, s.protocolText);
  GotoXY(door.term, 37, 14);
  Print(door.term, s.archiverText);
  GotoXY(door.term, 37, 15);
  Print(door.term, s.sizeText);
  ShowTimeLeft(door);
  SetColour(door.term, 15, 1);
  GotoXY(door.term, 1, 18);
  // The prompt names the packet type in use.
  Print(door.term, s.packetType == PacketType::BlueWave ? "[OS/2] Brim Command: "
                                                   : "[OS/2] QWK Command: ");
}

// The key arrives upper-cased from DoorMain, so "d" runs D.
void RunMainCommand(Door& door, uint8_t key) {
  switch (key) {
    case 'C': ConfigureMenu(door); break;
    case 'D':
    case 'S': DownloadCommand(door, static_cast<char>(key)); break;
    case 'U': UploadCommand(door); break;
    case 'I': ShowInformation(door); break;
    // The loop in DoorMain ends after this command returns.
    case 'Q': door.session.quitRequested = true; break;
    case 'T': TogglePacketType(door); break;
    default: break;  // Enter and every other key: the menu is drawn again
  }
}

void Shutdown(Door& door) {
  auto& fs = door.os.fs;
  const std::string& startDir = door.session.startDir;
  LogLine(door.term, "User finished");
  LogLine(door.term, "END");
  door.areas = AreaTable{};
  DebugLine(door.debug, "about to change dir to " + startDir);
  // Back in the start directory, the one StartUp loaded the user settings in, before saving them.
  fs.ChangeDir(startDir);
  SaveUserSettings(door.store, door.debug, door.user, door.session.userRecordIndex);
  DebugLine(door.debug, "current " + fs.CurrentDir());
  CleanWorkDirectory(door);
  // Returns to the start directory again after the cleaning, so the door ends where it began.
  fs.ChangeDir(startDir);
  // Disposes the open message base, if any.
  if (door.open.currentBase) DisposeBase(door.open.currentBase);
}

void DoorMain(Door& door) {
  SessionState& s = door.session;
  door.runtime.doorName = "BRIM";
  // Counts successful downloads from 1; each packet name uses the current number.
  s.packetSequence = 1;
  // Taken before anything changes directory; the configuration, information and menu files are all
  // found from it.
  s.startDir = door.os.fs.CurrentDir();
  StartUp(door);
  // The stored archiver choice is replaced by what ResolveArchiver returns.
  door.user.archiver =
      ResolveArchiver(door.term, door.config, door.transfer, door.user.archiver, s.startDir);
  EnterWorkDirectory(door);
  // The caller's saved packet type; T toggles it and stores it back.
  s.packetType = door.user.qwkPackets ? PacketType::Qwk : PacketType::BlueWave;
  BuildStatusTexts(door);
  do {
    // Recomputed on each pass, since a download may advance the sequence and T may change the
    // format.
    s.packetName = DownloadPacketName(FormatOf(s.packetType), door.params.rootName,
                                      s.packetSequence, door.os.clock.Now().weekday);
    BuildStatusTexts(door);
    DrawMainMenu(door);
    RunMainCommand(door, static_cast<uint8_t>(util::UpperChar(static_cast<char>(GetKey(door.term)))));
  } while (!s.quitRequested && !ConnectionLost(door.term));
  Shutdown(door);
}

}  // namespace brim
