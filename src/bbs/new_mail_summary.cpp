// The new mail summary that opens a download: which selected areas hold
// unread messages for the caller, and how many.
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "bbs/area_menus.h"
#include "bbs/area_table.h"
#include "bbs/open_area.h"
#include "door/caller_io.h"
#include "util/strings.h"

namespace brim {
namespace {

const std::string kRule(70, '_');

// Right-aligned; a longer number is never cut.
std::string Right(const std::string& s, size_t width) {
  return s.size() >= width ? s : std::string(width - s.size(), ' ') + s;
}
std::string Right(int64_t n, size_t width) { return Right(util::IntToStr(n), width); }

void SetValidBase(std::vector<uint8_t>& flags, int n, bool on) {
  if (n > 0 && static_cast<size_t>(n) < flags.size()) flags[static_cast<size_t>(n)] = on ? 1 : 0;
}

struct NewMail {
  int64_t lastRead = 0, unread = 0;
};

// The caller's unread messages in area n; none when the caller may not use
// it. Marks the area when it has new mail.
NewMail CountArea(Terminal& term, const AccessRules& rules, OpenAreaState& open, int16_t level,
                  std::vector<uint8_t>& validBases, int n) {
  SetValidBase(validBases, n, false);
  if (!CallerMayUseArea(term, rules, level, open, n)) return {};
  const int64_t count = open.areaMessageCount, highest = open.areaHighest;
  if (count <= 0) return {};
  const int64_t lastRead = AreaLastRead(open, rules.lastUser);
  if (lastRead >= highest) {
    // A pointer beyond the highest message is pulled back to it.
    StoreAreaLastRead(open, rules.lastUser, open.areaHighest);
    return {};
  }
  SetValidBase(validBases, n, true);
  return {lastRead, std::min(highest - lastRead, count)};
}

void ShowAreaLine(Terminal& term, const OpenAreaState& open, int n, bool oneArea,
                  const NewMail& mail) {
  const std::string number = util::IntToStr(n) + (oneArea ? "." : ". ");
  WriteRawLine(term, Right(number, 5) + util::PadRight(open.areaTag, 15, ' ') +
                         Right(open.areaHighest, 7) + Right(mail.lastRead, 20) +
                         Right(mail.unread, 18));
}

}  // namespace

void PrepareValidBases(std::vector<uint8_t>& validBases, int areaCount) {
  validBases.assign(static_cast<size_t>(areaCount) + 1, 0);
}

bool NewMailSummary(Terminal& term, const AccessRules& rules, OpenAreaState& open,
                    const UserSettings& user, std::vector<uint8_t>& validBases,
                    int16_t packageSize, bool allSelected, int area) {
  // Every area number of the table must have its flag.
  const size_t flags = static_cast<size_t>(AreaCount(rules.areas)) + 1;
  if (validBases.size() < flags) validBases.resize(flags, 0);

  SetBackground(term, 0);
  ClearScreen(term);
  SetColour(term, 11, 0);
  WriteRawLine(term, "     Base               Highest          LastRead             UnRead  ");
  SetForeground(term, 9);
  WriteRawLine(term, kRule);
  NewLine(term);
  SetColour(term, 15, 0);

  int64_t total = 0;
  auto cover = [&](int n) {
    const NewMail mail = CountArea(term, rules, open, user.level, validBases, n);
    if (mail.unread <= 0) return;
    ShowAreaLine(term, open, n, !allSelected, mail);
    total += mail.unread;
  };
  if (allSelected) {
    for (const int16_t n : user.areas)
      if (n != 0) cover(n);
  } else {
    cover(area);
  }

  WriteRawLine(term, kRule);
  NewLine(term);
  NewLine(term);
  if (total > 0) {
    const int64_t package = packageSize;
    SetForeground(term, 11);
    WriteRawLine(term, "Total messages: " + util::IntToStr(total));
    WriteRawLine(term, "Package Size set to : " + util::IntToStr(package));
    WriteRawLine(term, "You will receive " + util::IntToStr(std::min(package, total)) + " messages");
    if (package < total) WriteRawLine(term, "Reset Maximum messages to get all the messages.");
    return true;
  }
  SetForeground(term, 12);
  NewLine(term);
  WriteRaw(term, "No Messages to pack");
  NewLine(term);
  PressAnyKey(term);
  return false;
}

}  // namespace brim
