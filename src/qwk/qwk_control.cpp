// The QWK packet's text files: "control.dat" and "door.id" travel in the
// packet and end their lines with CR LF; "qwklist" is read only by the
// local archiver, so its lines end with LF and name host paths.
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "bbs/area_table.h"
#include "msgbase/file_access.h"
#include "qwk/qwk_writer.h"
#include "session/build_info.h"
#include "session/door_context.h"
#include "transfer/archiving.h"
#include "util/bytes.h"
#include "util/dates.h"
#include "util/strings.h"

namespace brim {

namespace {

void WriteTextFile(Door& door, std::string_view name, const std::vector<std::string>& lines,
                   std::string_view lineEnd) {
  std::string all;
  for (const std::string& line : lines) {
    all += line;
    all += lineEnd;
  }
  SharedFile file;
  if (CreateOwnFile(door, file, name)) WriteSharedKeepMode(door, file, util::AsBytes(all));
  CloseQuiet(door, file);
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
          "CONTROLNAME = QWKMAIL",
          "CONTROLTYPE = ADD",
          "CONTROLTYPE = DROP"};
}

}  // namespace

void doqwklist(Door& door) {
  std::vector<std::string> lines = {qwk::kControlFile, qwk::kMessagesFile, qwk::kDoorIdFile};
  for (std::string& path : ChosenBulletins(door)) lines.push_back(std::move(path));
  WriteTextFile(door, qwk::kListFile, lines, "\n");
}

void WriteControlFiles(Door& door, const QwkPacket& packet) {
  WriteTextFile(door, qwk::kControlFile, ControlLines(door, packet.packedCount), "\r\n");
  WriteTextFile(door, qwk::kDoorIdFile, DoorIdLines(door), "\r\n");
}

}  // namespace brim
