/*
 * Moves packets between the door and the caller: picking a protocol, sending a download through
 * the external transfer driver, receiving a reply through it, and in a local session copying the
 * packet to a directory the sysop types. The send and receive arguments come from the
 * configuration by the stored choice, with Zmodem's used for an unknown choice. SendPacket and
 * ReceiveFile choose between the local and the remote path; RunReceiveDriver and CopyPacketLocally
 * do the work.
 */
#include "transfer/protocol.h"

#include <optional>

#include "door/caller_io.h"
#include "door/door_config.h"
#include "door/logs.h"
#include "door/screen_files.h"
#include "door/supervision.h"
#include "door/terminal.h"
#include "msgbase/file_access.h"
#include "platform/environment.h"
#include "transfer/choice_screen.h"
#include "transfer/external_programs.h"
#include "transfer/transfer_state.h"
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
std::optional<std::string> FindDriver(Terminal& term, const DoorConfig& config) {
  return platform::FindProgramFile(term.os.fs, term.os.env, config.Protodriver);
}

// With com port 2 this gives " /p2 ", which the callers append right after the protocol's
// arguments.
std::string PortArgument(const Terminal& term) {
  return " /p" + util::IntToStr(term.caller.comPort) + " ";
}

// The driver and the caller see the upper-case name; the archiver may have
// written another spelling, and a driver on Linux opens names exactly.
void UseUpperCaseName(Terminal& term, const std::string& name) {
  if (FileExists(term.files, name)) term.os.fs.Rename(name, name);
}

// What follows the pause prompt starts on a line of its own.
void PauseOnItsLine(Terminal& term) {
  Pause(term);
  NewLine(term);
}

}  // namespace

std::string ProtocolName(int32_t protocol) { return ProtocolOrZmodem(protocol).name; }

// A protocol is offered on the picker only when it has arguments for both directions, because the
// same stored choice serves downloads and uploads.
bool ProtocolConfigured(const DoorConfig& config, int32_t protocol) {
  return !SendArguments(config, protocol).empty() && !ReceiveArguments(config, protocol).empty();
}

int32_t PickProtocol(Terminal& term, const DoorConfig& config, int32_t current,
                     std::string_view startDir) {
  SetBackground(term, 0);
  ClearScreen(term);
  ShowAnsiFile(term, std::string(startDir) + "\\protoarc.ans", false);
  SetForeground(term, 14);
  SetBackground(term, 1);
  GotoXY(term, 22, 9);
  PrintLine(term, "Protocol      Options");
  SetForeground(term, 15);
  std::vector<ChoiceEntry> entries;
  for (const Protocol& p : Protocols())
    entries.push_back({p.key, p.label, p.name, p.choice, ProtocolConfigured(config, p.choice)});
  // Keeping the choice, or a screen with nothing to offer, gives back `current` unchanged, even
  // when that protocol is not configured.
  return RunChoiceScreen(term, 22, 11, entries, current).value_or(current);
}

bool SendPacket(Terminal& term, DoorConfig& config, int32_t protocol, std::string_view fileName) {
  // The name is upper-cased first, so the driver, the caller and the local copy all use one
  // spelling.
  const std::string name = util::UpperCase(fileName);
  Print(term, "Ready to SEND ");
  UseUpperCaseName(term, name);
  if (term.caller.localMode) return CopyPacketLocally(term, config, name);
  Print(term, "Send several CTRL-X to CANCEL.");
  const std::string arguments = SendArguments(config, protocol) + PortArgument(term);
  const auto driver = FindDriver(term, config);
  if (!driver) {
    DebugLine(term.trace, "can't find protocol driver");
    return false;
  }
  // The directory noted here is entered again after the driver returns, so the caller's next step
  // runs where it started.
  const std::string here = term.os.fs.CurrentDir();
  DebugLine(term.trace, "filename " + *driver + " params " + arguments);
  const auto result = RunTransferDriver(term, *driver, arguments + " " + name);
  ShowStatusLine(term);
  term.os.fs.ChangeDir(here);
  // A driver that ran and failed (the caller cancelled, the line broke) sent nothing.
  return result.started && result.exitStatus == 0;
}

bool ReceiveFile(Terminal& term, const DoorConfig& config, TransferState& transfer,
                 int32_t protocol, std::string_view fileName) {
  // Locally the sysop puts the reply packet into the work directory by hand.
  if (term.caller.localMode) return false;
  // A reply already received earlier in this upload counts once: the flag is cleared and true is
  // returned without running the driver again.
  if (transfer.replyReceived) {
    transfer.replyReceived = false;
    return true;
  }
  PrintLine(term, "Ready to Receive " + std::string(fileName));
  Print(term, "Send several CTRL-X to CANCEL.");
  const std::string arguments = ReceiveArguments(config, protocol) + PortArgument(term);
  DebugLine(term.trace, "params " + arguments);
  // A failed receive is only written to the log; nothing is shown to the caller from here.
  if (RunReceiveDriver(term, config, protocol, arguments)) return true;
  LogLine(term, "Error Receiving " + std::string(fileName));
  return false;
}

bool RunReceiveDriver(Terminal& term, const DoorConfig& config, int32_t protocol,
                      std::string_view arguments) {
  ClearScreen(term);
  const auto driver = FindDriver(term, config);
  if (!driver) {
    DebugLine(term.trace, "can't find " + config.Protodriver);
    return false;
  }
  const std::string rule = util::RepeatChar('_', 80);
  PrintLine(term, rule);
  PrintLine(term, " File Transfer Protocol: ");
  PrintLine(term, ProtocolName(protocol));
  PrintLine(term, " Start Sending Your Files Now Or Press Ctrl-X Many Times To Abort...");
  PrintLine(term, rule);
  const auto result = RunTransferDriver(term, *driver, arguments);
  ShowStatusLine(term);
  // Success needs a driver that started and exited with status 0; a cancelled or broken transfer
  // gives false.
  return result.started && result.exitStatus == 0;
}

bool CopyPacketLocally(Terminal& term, DoorConfig& config, std::string_view fileName) {
  ClearScreen(term);
  GotoXY(term, 2, 5);
  Print(term, "Local download path : ");
  // The typed path is stored in the configuration, so the next local download offers it again.
  config.DstPath = InputLine(term, config.DstPath, 50, true);
  SetForeground(term, 7);
  SetBackground(term, 0);
  // The path stays as the sysop typed it, for the next offer and for every
  // message; only the copy needs a separator, of the kind the path uses.
  const std::string& path = config.DstPath;
  if (path.empty()) {
    DebugLine(term.trace, "no dest path for package");
    return false;
  }
  // Examples: "C:\DL" gets "\", "/srv/dl" gets "/", "/srv\dl" mixes both kinds and gets "\", and
  // "D:\" is used as typed.
  const bool ended = path.back() == '\\' || path.back() == '/';
  const bool unixStyle = path.find('/') != std::string::npos && path.find('\\') == std::string::npos;
  const std::string directory = ended ? path : path + (unixStyle ? "/" : "\\");
  DebugLine(term.trace, "destin is " + directory);
  if (!DirectoryExists(term.files, directory)) {
    DebugLine(term.trace, "DL path " + directory + "does not exist.");
    PrintLine(term, "Download path " + path + " does not exist!!  ");
    NewLine(term);
    PauseOnItsLine(term);
    return false;
  }
  NewLine(term);
  // The copy keeps the upper-case name, so "C:\DL" and "ROOT.QWK" give "C:\DL\ROOT.QWK".
  if (!CopyFile(term.files, fileName, directory + std::string(fileName))) {
    NewLine(term);
    NewLine(term);
    PrintLine(term, "problem copying file");
    PauseOnItsLine(term);
    return false;
  }
  return true;
}

}  // namespace brim
