// The caller's area menus: the area selection menu and the lastread reset
// menu that the configuration menu offers, the area page both show, and the
// new mail summary that opens a download and marks the areas to pack.
//
// The selection is `user.areas` (200 slots, 0 = free, slot order is the
// packing order). Every area is checked under `rules` with the caller's
// level (`user.level`) before it is shown, selected, reset or counted; the
// check opens the area as `open`'s current base, so after any of these
// calls the open area may have changed. The caller's lastread pointers are
// those of the slot `rules.lastUser` names. Numbers outside the area table
// are never used to index anything: they are skipped.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "bbs/access_check.h"
#include "bbs/edit_field.h"
#include "bbs/open_area_state.h"
#include "bbs/user_settings.h"

namespace brim {

// The areas a page shows, first to last (inclusive).
struct AreaPage {
  int first = 1;
  int last = 0;
  bool operator==(const AreaPage&) const = default;
};

// First pages: the selection menu shows 1-20, the reset menu 1-22; a table
// of at most 19 areas shows whole.
AreaPage FirstSelectionPage(int areaCount);
AreaPage FirstResetPage(int areaCount);
// Enter / P: on by 22; the page that reaches the end of the table starts
// again at area 1.
AreaPage NextAreaPage(AreaPage page, int areaCount);
// U: back by 22, or 1-22 (1 to the last area when fewer).
AreaPage PreviousAreaPage(AreaPage page, int areaCount);

// Whether area n exists, opens (as `open`'s current base, where it stays) and
// the caller may use it.
bool CallerMayUseArea(Terminal& term, const AccessRules& rules, int16_t level,
                      OpenAreaState& open, int n);
// Whether n is among the caller's selected areas.
bool AreaSelected(const UserSettings& user, int n);

// Clears the screen and lists the usable areas from `first` to `last`:
// number, description, and a check mark for a selected area.
void ShowAreaPage(Terminal& term, const AccessRules& rules, OpenAreaState& open,
                  const UserSettings& user, int first, int last);

// Deselects n when a slot before the first free one holds it; otherwise
// puts n into the first free slot when the caller may use it. Numbers
// outside the table change nothing.
void ToggleAreaSelection(Terminal& term, const AccessRules& rules, OpenAreaState& open,
                         UserSettings& user, int n);
// A comma-separated list of area numbers, each toggled in turn; items that
// are no number are skipped.
void ApplyAreaList(Terminal& term, const AccessRules& rules, OpenAreaState& open,
                   UserSettings& user, std::string_view list);

// The full-screen menus; they return when the caller quits.
void AreaSelectionMenu(Terminal& term, const AccessRules& rules, OpenAreaState& open,
                       UserSettings& user);
void LastReadResetMenu(Terminal& term, const AccessRules& rules, OpenAreaState& open,
                       UserSettings& user);
// The reset dialog for the open area (an area of `areas`), moving the
// pointer in the slot `lastUser` names; false when the caller quit with Q
// (nothing changed then).
bool ResetDialog(Terminal& term, const AreaTable& areas, const LastUserRecord& lastUser,
                 OpenAreaState& open);

// One cleared new-mail flag per area number (index 0 unused), for a download.
void PrepareValidBases(std::vector<uint8_t>& validBases, int areaCount);
// The new mail of every selected area (allSelected) or of the one area
// given: marks `validBases`, pulls lastread pointers beyond the highest
// message back to it, and shows a table that compares the total with the
// package size. True when there is something to pack; otherwise
// "No Messages to pack" and a key press.
bool NewMailSummary(Terminal& term, const AccessRules& rules, OpenAreaState& open,
                    const UserSettings& user, std::vector<uint8_t>& validBases,
                    int16_t packageSize, bool allSelected, int area);

}  // namespace brim
