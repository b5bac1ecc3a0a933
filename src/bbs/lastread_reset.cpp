// The lastread reset menu: the caller moves an area's lastread pointer to a
// chosen message, or to the highest one.
#include <cstdint>
#include <limits>
#include <string>

#include "bbs/area_menus.h"
#include "bbs/area_table.h"
#include "bbs/menu_choice.h"
#include "door/caller_io.h"
#include "door/logs.h"
#include "msgbase/message_base.h"
#include "bbs/open_area.h"
#include "session/door_areas.h"
#include "session/door_context.h"
#include "util/strings.h"

namespace brim {
namespace {

// The message shown as number k; false when there is none (a Fido area
// numbers by file, so its numbers may have gaps).
bool FindDisplayed(MessageBase& base, int32_t k, int32_t& number) {
  for (base.SeekFrom(1); base.AtMessage(); base.SeekNext()) {
    if (base.DisplayNumber() == k) {
      number = base.MessageNumber();
      return true;
    }
  }
  return false;
}

void StoreLastRead(Door& door, int32_t number) {
  door.open.pendingLastRead = number;
  StoreAreaLastRead(door.open, door.lastUser);
}

// What the answer did, readable before the next screen replaces it.
void Confirm(Door& door, bool changed) {
  GotoXY(door, 6, 11);
  WriteRawLine(door, std::string(changed ? "Lastread pointer set to " : "Lastread pointer stays at ") +
                         util::IntToStr(AreaLastRead(door.open, door.lastUser)) + ".");
  GotoXY(door, 6, 12);
  Pause(door);
}

bool PutIntoFreeSlot(Door& door, int n) {
  if (n > std::numeric_limits<int16_t>::max()) return false;
  for (auto& slot : door.user.areas) {
    if (slot == 0) {
      slot = static_cast<int16_t>(n);
      return true;
    }
  }
  return false;
}

// One area chosen by number; false when the caller quit in its dialog.
bool ResetChosenArea(Door& door, const std::string& text) {
  int32_t n = 0;
  if (!util::TryStrToInt(text, n) || !CallerMayUseArea(door, n)) return true;
  if (!AreaSelected(door.user, n)) PutIntoFreeSlot(door, n);
  if (!OpenArea(door.store, door.debug, door.areas, n, door.open)) return true;
  return ResetDialog(door);
}

void ResetAllSelected(Door& door) {
  for (const int16_t n : door.user.areas) {
    if (n == 0 || !CallerMayUseArea(door, n)) continue;
    if (!ResetDialog(door)) return;
  }
}

}  // namespace

bool ResetDialog(Door& door) {
  OpenAreaState& open = door.open;
  if (!open.currentBase) return true;
  SetBackground(door, 0);
  ClearScreen(door);
  GotoXY(door, 6, 5);
  WriteRawLine(door, "Your lastread pointer: " + util::IntToStr(AreaLastRead(door.open, door.lastUser)) +
                         " (highest message " + util::IntToStr(open.areaHighest) + ")");
  GotoXY(door, 6, 7);
  WriteRawLine(door, util::IntToStr(open.areaMessageCount) + " messages on " +
                         util::Cut(AreaDescription(door, open.currentArea), 40));
  GotoXY(door, 6, 8);
  WriteRawLine(door, "Press ENTER alone to Reset to Highest Number");
  GotoXY(door, 6, 9);
  WriteRaw(door, "Which Number (Q=Quit): ");
  std::string answer;
  EditField(door, answer, 6);
  answer = util::UpperCase(answer);

  if (answer.find('Q') != std::string::npos) return false;
  if (answer.empty() || open.areaMessageCount == 0) {
    StoreLastRead(door, open.areaHighest);
    Confirm(door, true);
    return true;
  }
  int32_t k = 0, number = 0;
  const bool found = util::TryStrToInt(answer, k) && k >= 1 && k <= open.areaMessageCount &&
                     FindDisplayed(*open.currentBase, k, number);
  if (found) StoreLastRead(door, number);
  Confirm(door, found);
  return true;
}

void LastReadResetMenu(Door& door) {
  LogLine(door, "Reset messages");
  const int count = AreaCount(door);
  AreaPage page = FirstResetPage(count);
  SetBackground(door, 0);
  ClearScreen(door);
  for (;;) {
    NewLine(door);
    NewLine(door);
    ShowAreaPage(door, page.first, page.last);
    SetColour(door, 14, 0);
    WriteRawLine(door, "Press \"D\" to reset all your tagged bases");
    SetColour(door, 15, 0);
    WriteRawLine(door, "or enter Base Number to reset");
    WriteRaw(door, "\"Q\" to quit, ENTER to continue list ");
    const uint8_t k = ReadMenuChoice(door, "DQ");
    if (IsListDigit(k)) {
      std::string rest;
      EditField(door, rest, 3);
      if (!ResetChosenArea(door, util::Cut(std::string(1, static_cast<char>(k)) + rest, 5))) return;
    } else if (k == 'D') {
      ResetAllSelected(door);
      return;
    } else if (k == 'Q') {
      return;
    } else {
      page = NextAreaPage(page, count);
    }
  }
}

}  // namespace brim
