// The new mail summary that opens a download: which selected areas hold
// unread messages for the caller, and how many.
#include <algorithm>
#include <cstdint>
#include <string>

#include "bbs/area_menus.h"
#include "bbs/area_table.h"
#include "door/caller_io.h"
#include "bbs/open_area.h"
#include "session/door_areas.h"
#include "session/door_context.h"
#include "util/strings.h"

namespace brim {
namespace {

const std::string kRule(70, '_');

// Right-aligned; a longer number is never cut.
std::string Right(const std::string& s, size_t width) {
  return s.size() >= width ? s : std::string(width - s.size(), ' ') + s;
}
std::string Right(int64_t n, size_t width) { return Right(util::IntToStr(n), width); }

void SetValidBase(Door& door, int n, bool on) {
  auto& flags = door.download.ValidBases;
  if (n > 0 && static_cast<size_t>(n) < flags.size()) flags[static_cast<size_t>(n)] = on ? 1 : 0;
}

struct NewMail {
  int64_t lastRead = 0, unread = 0;
};

// The caller's unread messages in area n; none when the caller may not use
// it. Marks the area when it has new mail.
NewMail CountArea(Door& door, int n) {
  SetValidBase(door, n, false);
  if (!CallerMayUseArea(door, n)) return {};
  const OpenAreaState& open = door.open;
  const int64_t count = open.areaMessageCount, highest = open.areaHighest;
  if (count <= 0) return {};
  const int64_t lastRead = AreaLastRead(door.open, door.lastUser);
  if (lastRead >= highest) {
    // A pointer beyond the highest message is pulled back to it.
    door.open.pendingLastRead = open.areaHighest;
    StoreAreaLastRead(door.open, door.lastUser);
    return {};
  }
  SetValidBase(door, n, true);
  return {lastRead, std::min(highest - lastRead, count)};
}

void ShowAreaLine(Door& door, int n, bool oneArea, const NewMail& mail) {
  const OpenAreaState& open = door.open;
  const std::string number = util::IntToStr(n) + (oneArea ? "." : ". ");
  WriteRawLine(door, Right(number, 5) + util::PadRight(open.areaTag, 15, ' ') +
                         Right(open.areaHighest, 7) + Right(mail.lastRead, 20) +
                         Right(mail.unread, 18));
}

}  // namespace

void PrepareValidBases(Door& door) {
  door.download.ValidBases.assign(static_cast<size_t>(AreaCount(door)) + 1, 0);
}

bool NewMailSummary(Door& door, bool allSelected, int area) {
  // Every area number of the table must have its flag.
  if (door.download.ValidBases.size() < static_cast<size_t>(AreaCount(door)) + 1)
    door.download.ValidBases.resize(static_cast<size_t>(AreaCount(door)) + 1, 0);

  SetBackground(door, 0);
  ClearScreen(door);
  SetColour(door, 11, 0);
  WriteRawLine(door, "     Base               Highest          LastRead             UnRead  ");
  SetForeground(door, 9);
  WriteRawLine(door, kRule);
  NewLine(door);
  SetColour(door, 15, 0);

  int64_t total = 0;
  auto cover = [&](int n) {
    const NewMail mail = CountArea(door, n);
    if (mail.unread <= 0) return;
    ShowAreaLine(door, n, !allSelected, mail);
    total += mail.unread;
  };
  if (allSelected) {
    for (const int16_t n : door.user.areas)
      if (n != 0) cover(n);
  } else {
    cover(area);
  }

  WriteRawLine(door, kRule);
  NewLine(door);
  NewLine(door);
  if (total > 0) {
    const int64_t package = door.session.maxMessages;
    SetForeground(door, 11);
    WriteRawLine(door, "Total messages: " + util::IntToStr(total));
    WriteRawLine(door, "Package Size set to : " + util::IntToStr(package));
    WriteRawLine(door, "You will receive " + util::IntToStr(std::min(package, total)) + " messages");
    if (package < total) WriteRawLine(door, "Reset Maximum messages to get all the messages.");
    return true;
  }
  SetForeground(door, 12);
  NewLine(door);
  WriteRaw(door, "No Messages to pack");
  NewLine(door);
  PressAnyKey(door);
  return false;
}

}  // namespace brim
