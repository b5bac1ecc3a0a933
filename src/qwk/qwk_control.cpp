// The QWK packet's text files: "control.dat", "door.id" and "TOREADER.EXT"
// travel in the packet and end their lines with CR LF; "qwklist" is read
// only by the local archiver, so its lines end with LF and name host paths.
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "bbs/area_menus.h"
#include "session/door_areas.h"
#include "bbs/area_table.h"
#include "msgbase/file_access.h"
#include "bbs/open_area.h"
#include "qwk/qwk_writer.h"
#include "qwk/qwke.h"
#include "util/build_info.h"
#include "session/door_context.h"
#include "transfer/archiving.h"
#include "util/bytes.h"
#include "util/dates.h"
#include "util/strings.h"

namespace brim {

namespace {

// False when the file could not be written whole.
bool WriteTextFile(Door& door, std::string_view name, const std::vector<std::string>& lines,
                   std::string_view lineEnd) {
  std::string all;
  for (const std::string& line : lines) {
    all += line;
    all += lineEnd;
  }
  SharedFile file;
  Error err = CreateOwnFile(door.store, file, name);
  if (err.ok()) err = WriteShared(door.store, file, util::AsBytes(all));
  if (err.ok()) err = Error::File(door.os.fs.Close(file.handle));
  CloseQuiet(door.store, file);
  if (!err.ok()) DebugLine(door, "error " + util::IntToStr(err.code()) + " writing " + std::string(name));
  return err.ok();
}

std::vector<std::string> ControlLines(Door& door, int32_t packed) {
  const platform::ClockReading now = door.os.clock.Now();
  std::vector<std::string> lines = {
      door.runtime.bbsName,
      door.config.BBSCity,
      door.config.BBSPhone,
      door.params.sysopName30 + " Sysop",
      "0," + door.params.rootName,
      util::TodayText(now) + "," + util::NowText(now),
      door.user.name,
      " ",
      "0",
      util::IntToStr(packed),
  };
  std::vector<std::string> conferences;
  for (int n = 1; n <= AreaCount(door); ++n) {
    if (AreaIsDivision(door, n)) continue;
    conferences.push_back(util::IntToStr(n));
    conferences.push_back(AreaTag(door, n));
  }
  lines.push_back(util::IntToStr(static_cast<int64_t>(conferences.size() / 2) - 1));
  lines.insert(lines.end(), conferences.begin(), conferences.end());
  lines.push_back(door.config.Welcome);
  lines.push_back(door.config.Latest);
  lines.push_back(door.config.Logoff);
  lines.push_back("0");
  return lines;
}

std::vector<std::string> DoorIdLines(const Door& door) {
  return {"DOOR = BRIM",
          std::string("VERSION = ") + kDoorVersion,
          "SYSTEM = " + door.runtime.bbsName,
          std::string("CONTROLNAME = ") + qwk::kControlName,
          "CONTROLTYPE = ADD",
          "CONTROLTYPE = DROP",
          "CONTROLTYPE = RESET"};
}

// Every area the caller may use, so that the reader shows the selection
// and offers the rest.
std::string ToReaderFile(Door& door) {
  std::vector<ToReaderArea> areas;
  for (int n = 1; n <= AreaCount(door); ++n) {
    if (!CallerMayUseArea(door, n)) continue;
    ToReaderArea a;
    a.number = n;
    a.selected = AreaSelected(door.user, n);
    a.aliasOnly = !AreaUsesRealNames(door, n, CallerIsSysop(door)) && AreaUsesAliases(door, n, CallerIsSysop(door));
    a.echomail = AreaIsEchomail(door, n);
    a.netmail = AreaIsNetmail(door, n);
    a.privateOnly = AreaAllowsPrivate(door, n, CallerIsSysop(door)) && !AreaAllowsPublic(door, n, CallerIsSysop(door));
    a.publicOnly = AreaAllowsPublic(door, n, CallerIsSysop(door)) && !AreaAllowsPrivate(door, n, CallerIsSysop(door));
    areas.push_back(a);
  }
  CloseAndDispose(door.open.currentBase);
  return ToReaderText(door.user.alias, areas);
}

}  // namespace

void doqwklist(Door& door, QwkPacket& packet) {
  std::vector<std::string> lines = {qwk::kControlFile, qwk::kMessagesFile, qwk::kDoorIdFile,
                                    qwk::kToReaderFile};
  const BulletinChoice wanted{door.user.includeWelcome, door.user.includeLatest,
                              door.user.includeLogoff, door.user.includeNewFiles};
  for (std::string& path : ChosenBulletins(door, door.config, wanted))
    lines.push_back(std::move(path));
  if (!WriteTextFile(door, qwk::kListFile, lines, "\n")) packet.controlFailed = true;
}

void WriteControlFiles(Door& door, QwkPacket& packet) {
  const bool written =
      WriteTextFile(door, qwk::kControlFile, ControlLines(door, packet.packedCount), "\r\n") &&
      WriteTextFile(door, qwk::kDoorIdFile, DoorIdLines(door), "\r\n") &&
      WriteTextFile(door, qwk::kToReaderFile, {ToReaderFile(door)}, "");
  if (!written) packet.controlFailed = true;
}

}  // namespace brim
