// The QWK packet's text files: "control.dat", "door.id" and "TOREADER.EXT"
// travel in the packet and end their lines with CR LF; "qwklist" is read
// only by the local archiver, so its lines end with LF and name host paths.
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "bbs/area_menus.h"
#include "bbs/area_table.h"
#include "bbs/open_area.h"
#include "msgbase/file_access.h"
#include "qwk/qwk_writer.h"
#include "qwk/qwke.h"
#include "transfer/archiving.h"
#include "util/build_info.h"
#include "util/bytes.h"
#include "util/dates.h"
#include "util/strings.h"

namespace brim {

namespace {

// False when the file could not be written whole.
bool WriteTextFile(Terminal& term, std::string_view name, const std::vector<std::string>& lines,
                   std::string_view lineEnd) {
  // The lines are joined into one buffer and written in a single WriteShared call. Each line, the
  // last one included, is followed by lineEnd; an empty lineEnd writes the texts exactly as they
  // stand.
  std::string all;
  for (const std::string& line : lines) {
    all += line;
    all += lineEnd;
  }
  SharedFile file;
  Error err = CreateOwnFile(term.files, file, name);
  if (err.ok()) err = WriteShared(term.files, file, util::AsBytes(all));
  // The result of Close becomes the error, so a write that fails only on close still counts as a
  // failure. CloseQuiet runs on every path.
  if (err.ok()) err = Error::File(term.files.fs.Close(file.handle));
  CloseQuiet(term.files, file);
  if (!err.ok()) DebugLine(term.trace, "error " + util::IntToStr(err.code()) + " writing " + std::string(name));
  return err.ok();
}

std::vector<std::string> ControlLines(const BuildContext& ctx, int32_t packed) {
  const CallerAreas& c = ctx.caller;
  const platform::ClockReading now = c.term.os.clock.Now();
  // The fixed head of control.dat, in this order: board name, city, phone, sysop line, "0," plus
  // the packet root name, date and time, caller's name, a blank line, "0", and the count of packed
  // messages.
  std::vector<std::string> lines = {
      c.term.runtime.bbsName,
      ctx.config.BBSCity,
      ctx.config.BBSPhone,
      ctx.params.sysopName30 + " Sysop",
      "0," + ctx.params.rootName,
      util::TodayText(now) + "," + util::NowText(now),
      c.user.name,
      " ",
      "0",
      util::IntToStr(packed),
  };
  // Divisions are skipped. Each other area adds two lines: its number, then its tag.
  std::vector<std::string> conferences;
  for (int n = 1; n <= AreaCount(c.areas); ++n) {
    if (AreaIsDivision(c.areas, n)) continue;
    conferences.push_back(util::IntToStr(n));
    conferences.push_back(AreaTag(c.areas, n));
  }
  // This line holds the number of conferences less one. If areas 1, 2 and 4 are listed (3 being a
  // division), conferences has six entries and the line reads 2. If no area is listed, it reads
  // -1.
  lines.push_back(util::IntToStr(static_cast<int64_t>(conferences.size() / 2) - 1));
  lines.insert(lines.end(), conferences.begin(), conferences.end());
  // The Welcome, Latest and Logoff names follow the conference list, and a final "0" closes the
  // file.
  lines.push_back(ctx.config.Welcome);
  lines.push_back(ctx.config.Latest);
  lines.push_back(ctx.config.Logoff);
  lines.push_back("0");
  return lines;
}

std::vector<std::string> DoorIdLines(std::string_view bbsName) {
  return {"DOOR = BRIM",
          std::string("VERSION = ") + kDoorVersion,
          "SYSTEM = " + std::string(bbsName),
          std::string("CONTROLNAME = ") + qwk::kControlName,
          "CONTROLTYPE = ADD",
          "CONTROLTYPE = DROP",
          "CONTROLTYPE = RESET"};
}

// Every area the caller may use, so that the reader shows the selection
// and offers the rest.
std::string ToReaderFile(CallerAreas& c) {
  const AreaTable& table = c.areas;
  const bool sysop = c.rules.sysop;
  std::vector<ToReaderArea> areas;
  for (int n = 1; n <= AreaCount(table); ++n) {
    if (!MayUseArea(c, n)) continue;
    ToReaderArea a;
    a.number = n;
    a.selected = AreaSelected(c.user, n);
    // An area is alias-only when it takes aliases but not real names for this caller. privateOnly
    // and publicOnly likewise hold only when exactly one of the two is allowed, so an area that
    // allows both sets neither.
    a.aliasOnly = !AreaUsesRealNames(table, n, sysop) && AreaUsesAliases(table, n, sysop);
    a.echomail = AreaIsEchomail(table, n);
    a.netmail = AreaIsNetmail(table, n);
    a.privateOnly = AreaAllowsPrivate(table, n, sysop) && !AreaAllowsPublic(table, n, sysop);
    a.publicOnly = AreaAllowsPublic(table, n, sysop) && !AreaAllowsPrivate(table, n, sysop);
    areas.push_back(a);
  }
  CloseAndDispose(c.open.currentBase);
  return ToReaderText(c.user.alias, areas);
}

}  // namespace

void doqwklist(BuildContext& ctx, QwkPacket& packet) {
  // qwklist starts with the four packet files and then lists each chosen bulletin path.
  std::vector<std::string> lines = {qwk::kControlFile, qwk::kMessagesFile, qwk::kDoorIdFile,
                                    qwk::kToReaderFile};
  const BulletinChoice wanted = BulletinsOf(ctx.caller.user);
  for (std::string& path : ChosenBulletins(ctx.caller.term.files, ctx.config, wanted))
    lines.push_back(std::move(path));
  // A failure only marks the packet. The build goes on, and Build reports the packet as not built.
  if (!WriteTextFile(ctx.caller.term, qwk::kListFile, lines, "\n")) packet.controlFailed = true;
}

void WriteControlFiles(BuildContext& ctx, QwkPacket& packet) {
  Terminal& term = ctx.caller.term;
  // The && chain stops at the first file that fails, so the files after it are not written.
  // TOREADER.EXT is one prebuilt text written with no added line end.
  const bool written =
      WriteTextFile(term, qwk::kControlFile, ControlLines(ctx, packet.packedCount), "\r\n") &&
      WriteTextFile(term, qwk::kDoorIdFile, DoorIdLines(term.runtime.bbsName), "\r\n") &&
      WriteTextFile(term, qwk::kToReaderFile, {ToReaderFile(ctx.caller)}, "");
  if (!written) packet.controlFailed = true;
}

}  // namespace brim
