#include "transfer/protocol.h"

#include <optional>

#include "door/caller_io.h"
#include "door/logs.h"
#include "door/screen_files.h"
#include "door/supervision.h"
#include "msgbase/file_access.h"
#include "platform/environment.h"
#include "session/door_context.h"
#include "transfer/choice_screen.h"
#include "transfer/external_programs.h"
#include "util/strings.h"

namespace brim {
namespace {

const std::string& SendArguments(const DoorConfig& config, int32_t protocol) {
  return config.*ProtocolOrZmodem(protocol).send;
}

const std::string& ReceiveArguments(const DoorConfig& config, int32_t protocol) {
  return config.*ProtocolOrZmodem(protocol).receive;
}

// Found again for every transfer, so the sysop may replace it meanwhile.
std::optional<std::string> FindDriver(Door& door) {
  return platform::FindProgramFile(door.os.fs, door.os.env, door.config.Protodriver);
}

std::string PortArgument(const Door& door) {
  return " /p" + util::IntToStr(door.caller.comPort) + " ";
}

// The driver and the caller see the upper-case name; the archiver may have
// written another spelling, and a driver on Linux opens names exactly.
void UseUpperCaseName(Door& door, const std::string& name) {
  if (FileExists(door.store, name)) door.os.fs.Rename(name, name);
}

// What follows the pause prompt starts on a line of its own.
void PauseOnItsLine(Door& door) {
  Pause(door);
  NewLine(door);
}

}  // namespace

std::string ProtocolName(int32_t protocol) { return ProtocolOrZmodem(protocol).name; }

bool ProtocolConfigured(const DoorConfig& config, int32_t protocol) {
  return !SendArguments(config, protocol).empty() && !ReceiveArguments(config, protocol).empty();
}

void PickProtocol(Door& door) {
  SetBackground(door, 0);
  ClearScreen(door);
  ShowAnsiFile(door, door.session.startDir + "\\protoarc.ans", false);
  SetForeground(door, 14);
  SetBackground(door, 1);
  GotoXY(door, 22, 9);
  PrintLine(door, "Protocol      Options");
  SetForeground(door, 15);
  std::vector<ChoiceEntry> entries;
  for (const Protocol& p : Protocols())
    entries.push_back({p.key, p.label, p.name, p.choice, ProtocolConfigured(door.config, p.choice)});
  if (const auto picked = RunChoiceScreen(door, 22, 11, entries, door.user.protocol))
    door.user.protocol = *picked;
}

bool SendPacket(Door& door, std::string_view fileName) {
  const std::string name = util::UpperCase(fileName);
  Print(door, "Ready to SEND ");
  UseUpperCaseName(door, name);
  if (door.caller.localMode) return CopyPacketLocally(door, name);
  Print(door, "Send several CTRL-X to CANCEL.");
  const std::string arguments = SendArguments(door.config, door.user.protocol) + PortArgument(door);
  const auto driver = FindDriver(door);
  if (!driver) {
    DebugLine(door, "can't find protocol driver");
    return false;
  }
  const std::string here = door.os.fs.CurrentDir();
  DebugLine(door, "filename " + *driver + " params " + arguments);
  const auto result = RunTransferDriver(door, *driver, arguments + " " + name);
  ShowStatusLine(door);
  door.os.fs.ChangeDir(here);
  // A driver that ran and failed (the caller cancelled, the line broke) sent nothing.
  return result.started && result.exitStatus == 0;
}

bool ReceiveFile(Door& door, std::string_view fileName) {
  // Locally the sysop puts the reply packet into the work directory by hand.
  if (door.caller.localMode) return false;
  if (door.transfer.replyReceived) {
    door.transfer.replyReceived = false;
    return true;
  }
  PrintLine(door, "Ready to Receive " + std::string(fileName));
  Print(door, "Send several CTRL-X to CANCEL.");
  const std::string arguments = ReceiveArguments(door.config, door.user.protocol) + PortArgument(door);
  DebugLine(door, "params " + arguments);
  if (RunReceiveDriver(door, arguments)) return true;
  LogLine(door, "Error Receiving " + std::string(fileName));
  return false;
}

bool RunReceiveDriver(Door& door, std::string_view arguments) {
  ClearScreen(door);
  const auto driver = FindDriver(door);
  if (!driver) {
    DebugLine(door, "can't find " + door.config.Protodriver);
    return false;
  }
  const std::string rule = util::RepeatChar('_', 80);
  PrintLine(door, rule);
  PrintLine(door, " File Transfer Protocol: ");
  PrintLine(door, ProtocolName(door.user.protocol));
  PrintLine(door, " Start Sending Your Files Now Or Press Ctrl-X Many Times To Abort...");
  PrintLine(door, rule);
  const auto result = RunTransferDriver(door, *driver, arguments);
  ShowStatusLine(door);
  return result.started && result.exitStatus == 0;
}

bool CopyPacketLocally(Door& door, std::string_view fileName) {
  ClearScreen(door);
  GotoXY(door, 2, 5);
  Print(door, "Local download path : ");
  door.config.DstPath = InputLine(door, door.config.DstPath, 50, true);
  SetForeground(door, 7);
  SetBackground(door, 0);
  // The path stays as the sysop typed it, for the next offer and for every
  // message; only the copy needs a separator, of the kind the path uses.
  const std::string& path = door.config.DstPath;
  if (path.empty()) {
    DebugLine(door, "no dest path for package");
    return false;
  }
  const bool ended = path.back() == '\\' || path.back() == '/';
  const bool unixStyle = path.find('/') != std::string::npos && path.find('\\') == std::string::npos;
  const std::string directory = ended ? path : path + (unixStyle ? "/" : "\\");
  DebugLine(door, "destin is " + directory);
  if (!DirectoryExists(door.store, directory)) {
    DebugLine(door, "DL path " + directory + "does not exist.");
    PrintLine(door, "Download path " + path + " does not exist!!  ");
    NewLine(door);
    PauseOnItsLine(door);
    return false;
  }
  NewLine(door);
  if (!CopyFile(door.store, fileName, directory + std::string(fileName))) {
    NewLine(door);
    NewLine(door);
    PrintLine(door, "problem copying file");
    PauseOnItsLine(door);
    return false;
  }
  return true;
}

}  // namespace brim
