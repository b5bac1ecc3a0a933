// The area page and its paging, shared by the selection and reset menus.
#include <algorithm>
#include <cstdint>
#include <string>

#include "bbs/access_check.h"
#include "bbs/area_menus.h"
#include "bbs/area_table.h"
#include "bbs/open_area.h"
#include "door/caller_io.h"
#include "util/strings.h"

namespace brim {
namespace {

constexpr int kPageStep = 22;
constexpr char kCheckMark = '\xFB';

}  // namespace

// With 30 areas the selection menu's first page is 1-20; with 15 areas it is 1-15.
AreaPage FirstSelectionPage(int areaCount) { return {1, areaCount <= 19 ? areaCount : 20}; }

AreaPage FirstResetPage(int areaCount) { return {1, areaCount <= 19 ? areaCount : 22}; }

AreaPage NextAreaPage(AreaPage page, int areaCount) {
  page.last += kPageStep;
  // A step that reaches the end shows the whole table from area 1. With 30 areas, page 1-22
  // becomes 1-30, and further steps keep it there.
  if (page.last >= areaCount) {
    page.last = areaCount;
    page.first = 1;
  } else {
    page.first += kPageStep;
  }
  return page;
}

AreaPage PreviousAreaPage(AreaPage page, int areaCount) {
  // Pages move back 22 at a time: 45-66 goes to 23-44, then to 1-22. From a first page it stays at
  // 1-22, or 1-10 with 10 areas.
  if (page.first - kPageStep > 0) return {page.first - kPageStep, page.last - kPageStep};
  return {1, std::min(kPageStep, areaCount)};
}

bool CallerMayUseArea(Terminal& term, const AccessRules& rules, int16_t level,
                      OpenAreaState& open, int n) {
  // Numbers outside the table are refused before OpenArea, so they never open anything.
  if (n < 1 || n > AreaCount(rules.areas)) return false;
  // The access check runs only on an area that opened, and that area stays open whatever the
  // result.
  return OpenArea(term.files, term.trace, rules.areas, n, open) &&
         CheckAreaAccess(term, rules, level, n);
}

bool AreaSelected(const UserSettings& user, int n) {
  // n > 0 keeps free slots, which hold 0, from matching.
  return n > 0 && std::find(user.areas.begin(), user.areas.end(), n) != user.areas.end();
}

void ShowAreaPage(Terminal& term, const AccessRules& rules, OpenAreaState& open,
                  const UserSettings& user, int first, int last) {
  ClearScreen(term);
  SetColour(term, 15, 0);
  const int end = std::min(last, AreaCount(rules.areas));
  for (int n = std::max(first, 1); n <= end; ++n) {
    // Areas the caller cannot use are left out without a blank line, so a page does not always
    // show the same number of rows.
    if (!CallerMayUseArea(term, rules, user.level, open, n)) continue;
    GotoColumn(term, 4);
    std::string number = util::IntToStr(n);
    // Numbers are padded to at least 4 characters: 7 becomes "7   ", while 12345 stays whole.
    number.resize(std::max<size_t>(number.size(), 4), ' ');
    WriteRaw(term, number + util::PadRight(util::UpperCase(AreaDescription(rules.areas, n)), 35, ' '));
    if (AreaSelected(user, n))
      WriteRawLine(term, std::string("   ") + kCheckMark);
    else
      NewLine(term);
  }
  SetBackground(term, 0);
}

}  // namespace brim
