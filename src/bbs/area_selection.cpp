// The area selection menu: the caller picks the areas that go into packets.
#include <cstdint>
#include <limits>
#include <string>

#include "bbs/area_menus.h"
#include "bbs/area_table.h"
#include "bbs/menu_choice.h"
#include "door/caller_io.h"
#include "session/door_context.h"
#include "util/strings.h"

namespace brim {

void ToggleAreaSelection(Door& door, int n) {
  // A slot holds a 16-bit number; a bigger one could not be stored.
  if (n < 1 || n > AreaCount(door) || n > std::numeric_limits<int16_t>::max()) return;
  // The walk ends at the first free slot, so a number held only beyond it
  // is not found there and goes into that slot once more.
  for (auto& slot : door.user.areas) {
    if (slot == n) {
      slot = 0;
      return;
    }
    if (slot == 0) {
      if (CallerMayUseArea(door, n)) slot = static_cast<int16_t>(n);
      return;
    }
  }
}

void ApplyAreaList(Door& door, std::string_view list) {
  std::string items(list);
  if (!items.empty() && items.front() == ',') items.erase(0, 1);
  if (items.empty() || items.back() != ',') items += ',';
  size_t start = 0;
  for (size_t comma = items.find(','); comma != std::string::npos;
       start = comma + 1, comma = items.find(',', start)) {
    int32_t n = 0;
    if (util::TryStrToInt(std::string_view(items).substr(start, comma - start), n))
      ToggleAreaSelection(door, n);
  }
}

void AreaSelectionMenu(Door& door) {
  const int count = AreaCount(door);
  AreaPage page = FirstSelectionPage(count);
  SetBackground(door, 0);
  ClearScreen(door);
  for (;;) {
    ShowAreaPage(door, page.first, page.last);
    SetForeground(door, 10);
    GotoColumn(door, 4);
    WriteRawLine(door, "Enter Area numbers, seperated by COMMAS");
    SetForeground(door, 11);
    WriteRawLine(door, "or [P]ageDown [U]p [D]eselect All [Q]uit ");
    const uint8_t k = ReadMenuChoice(door, "PUDQ");
    if (IsListDigit(k)) {
      std::string rest;
      EditField(door, rest, 70);
      ApplyAreaList(door, util::Cut(std::string(1, static_cast<char>(k)) + rest, 75));
    } else if (k == 'D') {
      door.user.areas.fill(0);
    } else if (k == 'Q') {
      break;
    } else if (k == 'U') {
      page = PreviousAreaPage(page, count);
    } else {
      page = NextAreaPage(page, count);
    }
  }
  SetBackground(door, 0);
}

}  // namespace brim
