#include "transfer/archiving.h"

#include "door/caller_io.h"
#include "door/logs.h"
#include "door/screen_files.h"
#include "msgbase/file_access.h"
#include "platform/environment.h"
#include "platform/file_links.h"
#include "session/door_context.h"
#include "transfer/choice_screen.h"
#include "transfer/external_programs.h"
#include "util/strings.h"

namespace brim {
namespace {

int32_t LowByte(int32_t choice) { return choice & 0xFF; }

// Only Zip has an unarchiver of its own; the others extract with the
// archiver program, so a missing Zip unarchiver never stops them.
void FindPrograms(Door& door) {
  const Archiver* chosen = FindArchiver(door.user.archiver);
  door.transfer.archiverProgram =
      FindProgram(door, door.config.*ArchiverOrZip(door.user.archiver).compress);
  if (chosen && chosen->uncompress)
    door.transfer.unarchiverProgram = FindProgram(door, door.config.*chosen->uncompress);
  else
    door.transfer.unarchiverProgram = door.transfer.archiverProgram;
}

// Deletes every spelling of the name; an archiver would add to any of them,
// and would write through a link of that name, dangling or not.
void DeleteOldPacket(Door& door, const std::string& name) {
  while ((FileExists(door.store, name) || platform::IsSymbolicLink(door.os.fs, name)) &&
         EraseFile(door.store, name)) {
  }
}

bool AnyArchiverAvailable(Door& door) {
  for (const Archiver& a : Archivers())
    if (ArchiverAvailable(door, a.choice)) return true;
  return false;
}

}  // namespace

bool IsValidArchiver(int32_t choice) { return FindArchiver(choice) != nullptr; }

bool ArchiverAvailable(Door& door, int32_t choice) {
  const Archiver* a = FindArchiver(choice);
  if (!a) return false;
  const auto found = [&](const std::string& name) {
    return !name.empty() && platform::FindProgramFile(door.os.fs, door.os.env, name).has_value();
  };
  if (!found(door.config.*a->compress)) return false;
  return !a->uncompress || found(door.config.*a->uncompress);
}

void ResolveArchiver(Door& door) {
  // A stored choice the BBS cannot serve (its program was removed) is asked
  // again while another one works; with none working the door stops below.
  if (!ArchiverAvailable(door, door.user.archiver) && AnyArchiverAvailable(door))
    PickArchiver(door);
  // The rest of the door compares the choice as a whole.
  door.user.archiver = LowByte(door.user.archiver);
  FindPrograms(door);
}

void PickArchiver(Door& door) {
  SetBackground(door, 0);
  ClearScreen(door);
  ShowAnsiFile(door, door.session.startDir + "\\protoarc.ans", false);
  SetBackground(door, 1);
  SetForeground(door, 15);
  GotoXY(door, 22, 9);
  PrintLine(door, "Pick  Your  Default  Archiver.");
  std::vector<ChoiceEntry> entries;
  for (const Archiver& a : Archivers())
    entries.push_back({a.key, a.label, a.name, a.choice, ArchiverAvailable(door, a.choice)});
  if (const auto picked = RunChoiceScreen(door, 22, 11, entries, LowByte(door.user.archiver)))
    door.user.archiver = *picked;
  // A kept choice that cannot work is left to ResolveArchiver's check.
  if (ArchiverAvailable(door, door.user.archiver)) FindPrograms(door);
}

std::string FindProgram(Door& door, std::string_view name) {
  if (auto found = platform::FindProgramFile(door.os.fs, door.os.env, name)) return *found;
  PrintLine(door, " Please advise SYSOP " + std::string(name) + " is missing.");
  ErrorLog(door, "ERROR : Cannot find " + std::string(name), 255, true);
  return {};  // not reached: the fatal entry ends the door
}

std::vector<std::string> ChosenBulletins(const Door& door) {
  std::vector<std::string> paths;
  const UserSettings& u = door.user;
  const DoorConfig& c = door.config;
  // A bulletin the sysop did not name has no file: an empty name would
  // stand for the work directory itself.
  const auto bulletin = [&](bool wanted, const std::string& name) {
    if (wanted && !name.empty()) paths.push_back(door.os.fs.HostPath(name));
  };
  bulletin(u.includeWelcome, c.Welcome);
  bulletin(u.includeLatest, c.Latest);
  bulletin(u.includeLogoff, c.Logoff);
  bulletin(u.includeNewFiles, c.Files);
  return paths;
}

void AppendListLine(Door& door, std::string_view list, std::string_view line) {
  platform::FileHandle file;
  platform::RemoveLink(door.os.fs, list);  // the list lives in the work directory
  if (door.os.fs.OpenAppend(list, file) != platform::fserr::kOk) return;
  const std::string text = std::string(line) + "\n";
  door.os.fs.Write(file, text.data(), text.size());
  door.os.fs.Close(file);
}

bool ArchivePacket(Door& door, std::string_view listFile) {
  const Archiver& a = ArchiverOrZip(door.user.archiver);
  ClearScreen(door);
  PrintLine(door, "Archiving your package...Please Wait...");
  NewLine(door);
  const std::string& packet = door.session.packetName;
  const std::string arguments =
      " " + door.config.*a.add + " " + packet + a.listMarker + std::string(listFile);
  DeleteOldPacket(door, packet);
  const auto result = RunArchiverProgram(door, door.transfer.archiverProgram, arguments);
  // An archiver that ran but made nothing must not lead to an empty transfer.
  return result.started && FileExists(door.store, packet);
}

}  // namespace brim
