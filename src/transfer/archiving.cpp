#include "transfer/archiving.h"

#include "door/caller_io.h"
#include "door/door_config.h"
#include "door/logs.h"
#include "door/screen_files.h"
#include "door/terminal.h"
#include "msgbase/file_access.h"
#include "platform/environment.h"
#include "platform/file_links.h"
#include "transfer/choice_screen.h"
#include "transfer/external_programs.h"
#include "transfer/transfer_state.h"
#include "util/strings.h"

namespace brim {
namespace {

int32_t LowByte(int32_t choice) { return choice & 0xFF; }

// Only Zip has an unarchiver of its own; the others extract with the
// archiver program, so a missing Zip unarchiver never stops them.
void FindPrograms(Terminal& term, const DoorConfig& config, TransferState& transfer,
                  int32_t choice) {
  const Archiver* chosen = FindArchiver(choice);
  transfer.archiverProgram = FindProgram(term, config.*ArchiverOrZip(choice).compress);
  if (chosen && chosen->uncompress)
    transfer.unarchiverProgram = FindProgram(term, config.*chosen->uncompress);
  else
    transfer.unarchiverProgram = transfer.archiverProgram;
}

// Deletes every spelling of the name; an archiver would add to any of them,
// and would write through a link of that name, dangling or not.
void DeleteOldPacket(StoreEnv& files, const std::string& name) {
  while ((FileExists(files, name) || platform::IsSymbolicLink(files.fs, name)) &&
         EraseFile(files, name)) {
  }
}

bool AnyArchiverAvailable(const platform::Platform& os, const DoorConfig& config) {
  for (const Archiver& a : Archivers())
    if (ArchiverAvailable(os, config, a.choice)) return true;
  return false;
}

}  // namespace

bool IsValidArchiver(int32_t choice) { return FindArchiver(choice) != nullptr; }

bool ArchiverAvailable(const platform::Platform& os, const DoorConfig& config, int32_t choice) {
  const Archiver* a = FindArchiver(choice);
  if (!a) return false;
  const auto found = [&](const std::string& name) {
    return !name.empty() && platform::FindProgramFile(os.fs, os.env, name).has_value();
  };
  if (!found(config.*a->compress)) return false;
  return !a->uncompress || found(config.*a->uncompress);
}

int32_t ResolveArchiver(Terminal& term, const DoorConfig& config, TransferState& transfer,
                        int32_t choice, std::string_view startDir) {
  // A stored choice the BBS cannot serve (its program was removed) is asked
  // again while another one works; with none working the door stops below.
  if (!ArchiverAvailable(term.os, config, choice) && AnyArchiverAvailable(term.os, config))
    choice = PickArchiver(term, config, transfer, choice, startDir);
  // The rest of the door compares the choice as a whole.
  choice = LowByte(choice);
  FindPrograms(term, config, transfer, choice);
  return choice;
}

int32_t PickArchiver(Terminal& term, const DoorConfig& config, TransferState& transfer,
                     int32_t current, std::string_view startDir) {
  SetBackground(term, 0);
  ClearScreen(term);
  ShowAnsiFile(term, std::string(startDir) + "\\protoarc.ans", false);
  SetBackground(term, 1);
  SetForeground(term, 15);
  GotoXY(term, 22, 9);
  PrintLine(term, "Pick  Your  Default  Archiver.");
  std::vector<ChoiceEntry> entries;
  for (const Archiver& a : Archivers())
    entries.push_back(
        {a.key, a.label, a.name, a.choice, ArchiverAvailable(term.os, config, a.choice)});
  const int32_t choice =
      RunChoiceScreen(term, 22, 11, entries, LowByte(current)).value_or(current);
  // A kept choice that cannot work is left to ResolveArchiver's check.
  if (ArchiverAvailable(term.os, config, choice)) FindPrograms(term, config, transfer, choice);
  return choice;
}

std::string FindProgram(Terminal& term, std::string_view name) {
  if (auto found = platform::FindProgramFile(term.os.fs, term.os.env, name)) return *found;
  PrintLine(term, " Please advise SYSOP " + std::string(name) + " is missing.");
  ErrorLog(term, "ERROR : Cannot find " + std::string(name), 255, true);
  return {};  // not reached: the fatal entry ends the door
}

std::vector<std::string> ChosenBulletins(const StoreEnv& files, const DoorConfig& config,
                                         const BulletinChoice& wanted) {
  std::vector<std::string> paths;
  // A bulletin the sysop did not name has no file: an empty name would
  // stand for the work directory itself.
  const auto bulletin = [&](bool asked, const std::string& name) {
    if (asked && !name.empty()) paths.push_back(files.fs.HostPath(name));
  };
  bulletin(wanted.welcome, config.Welcome);
  bulletin(wanted.latest, config.Latest);
  bulletin(wanted.logoff, config.Logoff);
  bulletin(wanted.newFiles, config.Files);
  return paths;
}

void AppendListLine(StoreEnv& files, std::string_view list, std::string_view line) {
  platform::FileSystem& fs = files.fs;
  platform::FileHandle file;
  platform::RemoveLink(fs, list);  // the list lives in the work directory
  if (fs.OpenAppend(list, file) != platform::fserr::kOk) return;
  const std::string text = std::string(line) + "\n";
  fs.Write(file, text.data(), text.size());
  fs.Close(file);
}

bool ArchivePacket(Terminal& term, const DoorConfig& config, const TransferState& transfer,
                   int32_t archiver, std::string_view packetName, std::string_view listFile) {
  const Archiver& a = ArchiverOrZip(archiver);
  ClearScreen(term);
  PrintLine(term, "Archiving your package...Please Wait...");
  NewLine(term);
  const std::string packet(packetName);
  const std::string arguments =
      " " + config.*a.add + " " + packet + a.listMarker + std::string(listFile);
  DeleteOldPacket(term.files, packet);
  const auto result = RunArchiverProgram(term, transfer.archiverProgram, arguments);
  // An archiver that ran but made nothing must not lead to an empty transfer.
  return result.started && FileExists(term.files, packet);
}

}  // namespace brim
