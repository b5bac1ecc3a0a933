#include "session/download_command.h"

#include <new>
#include <string>
#include <vector>

#include "bbs/area_menus.h"
#include "bbs/area_table.h"
#include "door/caller_io.h"
#include "door/logs.h"
#include "msgbase/file_access.h"
#include "packet/new_mail_walk.h"
#include "session/door_areas.h"
#include "session/door_context.h"
#include "session/packet_contexts.h"
#include "session/packet_formats.h"
#include "transfer/archiving.h"
#include "transfer/protocol.h"
#include "util/strings.h"

namespace brim {

namespace {

constexpr uint32_t kLogoffPauseMs = 1500;

// Out of memory is the one failure of these steps; it takes the paths the
// command has for it instead of ending the door with an exception.
template <typename Step>
bool MakeRoom(Step step) {
  try {
    step();
    return true;
  } catch (const std::bad_alloc&) {
    return false;
  }
}

// ValidBases lives only as long as one download, whatever path it leaves by.
struct ValidBasesRelease {
  Door& door;
  ~ValidBasesRelease() { std::vector<uint8_t>().swap(door.download.ValidBases); }
};

// Y, N or Enter, echoed; only Y is a yes.
bool AnswerYes(Door& door) {
  for (;;) {
    const char key = util::UpperChar(static_cast<char>(GetKey(door.term)));
    if (key == 'Y' || key == 'N' || key == '\r') {
      Print(door.term, std::string(1, key));
      return key == 'Y';
    }
  }
}

// S: the caller's areas a page at a time, then the number. Enter alone
// shows the next page (or, on a single page, returns to the menu, as Q
// does); a number that is no area the caller may use is answered.
bool ChooseOneArea(Door& door, int& area) {
  const int count = AreaCount(door.areas);
  AreaPage page = FirstSelectionPage(count);
  const bool paged = page.last < count;
  for (;;) {
    ShowAreaPage(door.term, AccessRulesOf(door), door.open, door.user, page.first, page.last);
    SetForeground(door.term, 11);
    WriteRawLine(door.term, paged ? "Enter shows more areas, Q returns to the menu."
                             : "Q returns to the menu.");
    SetForeground(door.term, 15);
    Print(door.term, "Download which base # ? ");
    std::string typed;
    EditField(door.term, typed, 4);
    NewLine(door.term);
    if (util::UpperCase(typed) == "Q") return false;
    if (typed.empty()) {
      if (!paged) return false;
      page = NextAreaPage(page, count);
      continue;
    }
    area = util::StrToInt(typed);
    if (area >= 1 && area <= count && CallerMayUseArea(door, area)) return true;
    PrintLine(door.term, "There is no area " + typed + " for you to download.");
    PressAnyKey(door.term);
    return false;
  }
}

bool AskNewMail(Door& door, char key) {
  DownloadState& d = door.download;
  if (key == 'D') {
    d.allAreas = true;
    d.chosenArea = 1;
    return NewMailSummary(door.term, AccessRulesOf(door), door.open, door.user, d.ValidBases,
                          door.session.maxMessages, true, d.chosenArea);
  }
  d.allAreas = false;
  if (!ChooseOneArea(door, d.chosenArea)) return false;
  return NewMailSummary(door.term, AccessRulesOf(door), door.open, door.user, d.ValidBases,
                        door.session.maxMessages, false, d.chosenArea);
}

bool EnoughFreeSpace(Door& door) {
  uint64_t bytes = 0;
  // A file system that cannot say is not held against the caller.
  if (door.os.fs.FreeSpace(bytes) != platform::fserr::kOk) return true;
  return bytes >= kDownloadFreeSpace;
}

// What the transfer is about to move.
void ShowPacketSize(Door& door) {
  const std::string& name = door.session.packetName;
  PrintLine(door.term, "Packet " + util::UpperCase(name) + ": " +
                      util::IntToStr(FileSizeOf(door.store, name)) + " bytes.");
}

}  // namespace

void DownloadCommand(Door& door, char key) {
  ValidBasesRelease release{door};
  if (!MakeRoom([&] { PrepareValidBases(door.download.ValidBases, AreaCount(door.areas)); })) {
    LogLine(door.term, "No memory available for ValidBases Array.");
    return;
  }
  door.download.newMail = AskNewMail(door, key);
  if (!door.download.newMail) return;

  const PacketFormat& format = FormatOf(door.session.packetType);
  Print(door.term, format.DownloadQuestion());
  if (!AnswerYes(door)) return;
  NewLine(door.term);
  Print(door.term, "Automatic LOGOFF after download (y/N) ?");
  door.download.autoLogoff = AnswerYes(door);
  LogLine(door.term, format.DownloadLogLine());

  ClearScreen(door.term);
  DebugLine(door.debug, "about to start process " + door.session.workDir);
  if (door.os.fs.ChangeDir(door.session.workDir) != platform::fserr::kOk)
    ErrorLog(door.term, "Couldn't change to work directory " + door.session.workDir, 255, true);
  if (!EnoughFreeSpace(door)) {
    PrintLine(door.term, "Not enough Free Space on Drive");
    LogLine(door.term, "Inadequate Free space");
    return;
  }

  BuildContext build = BuildContextOf(door);
  auto [moved, whole] = format.Build(build);
  std::vector<uint8_t>().swap(door.download.ValidBases);
  if (!whole) {
    // A packet without its control files is no packet to a reader.
    RestoreLastReads(build.caller, moved);
    LogLine(door.term, "Packet files could not be written");
    PrintLine(door.term, "Error writing the packet files.");
    PrintLine(door.term, "");
    PressAnyKey(door.term);
    return;
  }

  if (!ArchivePacket(door.term, door.config, door.transfer, door.user.archiver, door.session.packetName,
                     format.ListFile())) {
    RestoreLastReads(build.caller, moved);
    PrintLine(door.term, "Error During Package Compression.");
    PrintLine(door.term, "");
    PressAnyKey(door.term);
    return;
  }
  ShowPacketSize(door);
  if (SendPacket(door.term, door.config, door.user.protocol, door.session.packetName)) {
    ++door.session.packetSequence;
    LogLine(door.term, "Result of transfer:OK");
    if (door.download.autoLogoff) {
      Idle(door.term, kLogoffPauseMs);
      door.session.quitRequested = true;
    }
    return;
  }
  RestoreLastReads(build.caller, moved);
  LogLine(door.term, "Result of transfer:FAILED");
  PrintLine(door.term, "It appears there was an error (FileXfer).");
  NewLine(door.term);
  PressAnyKey(door.term);
}

}  // namespace brim
