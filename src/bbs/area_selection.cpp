// The area selection menu: the caller picks the areas that go into packets.
#include <cstdint>
#include <limits>
#include <string>

#include "bbs/area_menus.h"
#include "bbs/area_table.h"
#include "bbs/menu_choice.h"
#include "door/caller_io.h"
#include "util/strings.h"

namespace brim {

void ToggleAreaSelection(Terminal& term, const AccessRules& rules, OpenAreaState& open,
                         UserSettings& user, int n) {
  // A slot holds a 16-bit number; a bigger one could not be stored.
  if (n < 1 || n > AreaCount(rules.areas) || n > std::numeric_limits<int16_t>::max()) return;
  // The walk ends at the first free slot, so a number held only beyond it
  // is not found there and goes into that slot once more.
  for (auto& slot : user.areas) {
    if (slot == n) {
      slot = 0;
      return;
    }
    if (slot == 0) {
      if (CallerMayUseArea(term, rules, user.level, open, n)) slot = static_cast<int16_t>(n);
      return;
    }
  }
}

void ApplyAreaList(Terminal& term, const AccessRules& rules, OpenAreaState& open,
                   UserSettings& user, std::string_view list) {
  std::string items(list);
  if (!items.empty() && items.front() == ',') items.erase(0, 1);
  if (items.empty() || items.back() != ',') items += ',';
  size_t start = 0;
  for (size_t comma = items.find(','); comma != std::string::npos;
       start = comma + 1, comma = items.find(',', start)) {
    int32_t n = 0;
    if (util::TryStrToInt(std::string_view(items).substr(start, comma - start), n))
      ToggleAreaSelection(term, rules, open, user, n);
  }
}

namespace {

using Slots = decltype(UserSettings::areas);

bool Holds(const Slots& slots, int16_t n) {
  for (int16_t s : slots)
    if (s == n) return true;
  return false;
}

// The areas in `to` that `from` lacks, as "3, 5".
std::string Added(const Slots& from, const Slots& to) {
  std::string list;
  for (int16_t n : to)
    if (n != 0 && !Holds(from, n)) list += (list.empty() ? "" : ", ") + util::IntToStr(n);
  return list;
}

// What a typed list did, shown above the prompt of the next page.
std::string SelectionChange(const Slots& before, const Slots& after) {
  const std::string selected = Added(before, after), deselected = Added(after, before);
  if (selected.empty() && deselected.empty()) return "No area changed.";
  std::string note;
  if (!selected.empty()) note = "Selected: " + selected + ".";
  if (!deselected.empty()) note += (note.empty() ? "" : " ") + ("Deselected: " + deselected + ".");
  return note;
}

}  // namespace

void AreaSelectionMenu(Terminal& term, const AccessRules& rules, OpenAreaState& open,
                       UserSettings& user) {
  const int count = AreaCount(rules.areas);
  AreaPage page = FirstSelectionPage(count);
  SetBackground(term, 0);
  ClearScreen(term);
  std::string note;
  for (;;) {
    ShowAreaPage(term, rules, open, user, page.first, page.last);
    if (!note.empty()) {
      SetForeground(term, 14);
      GotoColumn(term, 4);
      WriteRawLine(term, note);
      note.clear();
    }
    SetForeground(term, 10);
    GotoColumn(term, 4);
    WriteRawLine(term, "Enter Area numbers, seperated by COMMAS");
    SetForeground(term, 11);
    WriteRawLine(term, "or [P]ageDown [U]p [D]eselect All [Q]uit ");
    const uint8_t k = ReadMenuChoice(term, "PUDQ");
    if (IsListDigit(k)) {
      std::string rest;
      EditField(term, rest, 70);
      const Slots before = user.areas;
      ApplyAreaList(term, rules, open, user, util::Cut(std::string(1, static_cast<char>(k)) + rest, 75));
      note = SelectionChange(before, user.areas);
    } else if (k == 'D') {
      user.areas.fill(0);
      note = "Every area deselected.";
    } else if (k == 'Q') {
      break;
    } else if (k == 'U') {
      page = PreviousAreaPage(page, count);
    } else {
      page = NextAreaPage(page, count);
    }
  }
  SetBackground(term, 0);
}

}  // namespace brim
