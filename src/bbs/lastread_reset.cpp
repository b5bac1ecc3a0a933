// The lastread reset menu: the caller moves an area's lastread pointer to a
// chosen message, or to the highest one.
#include <cstdint>
#include <limits>
#include <string>

#include "bbs/area_menus.h"
#include "bbs/area_table.h"
#include "bbs/menu_choice.h"
#include "bbs/open_area.h"
#include "door/caller_io.h"
#include "door/logs.h"
#include "msgbase/message_base.h"
#include "util/strings.h"

namespace brim {
namespace {

// The message shown as number k; false when there is none (a Fido area
// numbers by file, so its numbers may have gaps).
bool FindDisplayed(MessageBase& base, int32_t k, int32_t& number) {
  // Scans from the first message. DisplayNumber is the number the caller sees, and MessageNumber
  // is the stored number that becomes the pointer.
  for (base.SeekFrom(1); base.AtMessage(); base.SeekNext()) {
    if (base.DisplayNumber() == k) {
      number = base.MessageNumber();
      return true;
    }
  }
  // Also reached when no message carries number k, so the caller is told the pointer stays.
  return false;
}

// What the answer did, readable before the next screen replaces it.
void Confirm(Terminal& term, const LastUserRecord& lastUser, const OpenAreaState& open,
             bool changed) {
  GotoXY(term, 6, 11);
  // The pointer is read back from the base instead of repeating the answer, so the line shows what
  // the base now holds.
  WriteRawLine(term, std::string(changed ? "Lastread pointer set to " : "Lastread pointer stays at ") +
                         util::IntToStr(AreaLastRead(open, lastUser)) + ".");
  GotoXY(term, 6, 12);
  Pause(term);
}

// Fills the first zero slot of user.areas. A number beyond int16_t or a full list leaves the
// selection unchanged, and the caller ignores the result.
bool PutIntoFreeSlot(UserSettings& user, int n) {
  if (n > std::numeric_limits<int16_t>::max()) return false;
  for (auto& slot : user.areas) {
    if (slot == 0) {
      slot = static_cast<int16_t>(n);
      return true;
    }
  }
  return false;
}

// One area chosen by number; false when the caller quit in its dialog.
bool ResetChosenArea(Terminal& term, const AccessRules& rules, OpenAreaState& open,
                     UserSettings& user, const std::string& text) {
  int32_t n = 0;
  // A non-numeric answer or an area the caller may not use returns true, so the menu keeps
  // running.
  if (!util::TryStrToInt(text, n) || !CallerMayUseArea(term, rules, user.level, open, n))
    return true;
  // Tagging happens before the open, so the area stays selected even when OpenArea then fails.
  if (!AreaSelected(user, n)) PutIntoFreeSlot(user, n);
  if (!OpenArea(term.files, term.trace, rules.areas, n, open)) return true;
  return ResetDialog(term, rules.areas, rules.lastUser, open);
}

void ResetAllSelected(Terminal& term, const AccessRules& rules, OpenAreaState& open,
                      const UserSettings& user) {
  // Zero slots are empty. A Q in any dialog ends the run and leaves the later areas untouched.
  for (const int16_t n : user.areas) {
    if (n == 0 || !CallerMayUseArea(term, rules, user.level, open, n)) continue;
    if (!ResetDialog(term, rules.areas, rules.lastUser, open)) return;
  }
}

}  // namespace

bool ResetDialog(Terminal& term, const AreaTable& areas, const LastUserRecord& lastUser,
                 OpenAreaState& open) {
  // Without an open base the dialog counts as done, not as a quit.
  if (!open.currentBase) return true;
  SetBackground(term, 0);
  ClearScreen(term);
  GotoXY(term, 6, 5);
  WriteRawLine(term, "Your lastread pointer: " + util::IntToStr(AreaLastRead(open, lastUser)) +
                         " (highest message " + util::IntToStr(open.areaHighest) + ")");
  GotoXY(term, 6, 7);
  WriteRawLine(term, util::IntToStr(open.areaMessageCount) + " messages on " +
                         util::Cut(AreaDescription(areas, open.currentArea), 40));
  GotoXY(term, 6, 8);
  WriteRawLine(term, "Press ENTER alone to Reset to Highest Number");
  GotoXY(term, 6, 9);
  WriteRaw(term, "Which Number (Q=Quit): ");
  std::string answer;
  // The field holds at most six characters, so the number typed has at most six digits.
  EditField(term, answer, 6);
  answer = util::UpperCase(answer);

  // A Q anywhere quits, so "12Q" quits rather than using 12. Upper-casing first lets a lower-case
  // q quit too.
  if (answer.find('Q') != std::string::npos) return false;
  // An area with no messages also takes the highest number, since there is nothing to look up.
  if (answer.empty() || open.areaMessageCount == 0) {
    StoreAreaLastRead(open, lastUser, open.areaHighest);
    Confirm(term, lastUser, open, true);
    return true;
  }
  int32_t k = 0, number = 0;
  // With 5 messages an answer of 7 fails the range check before any scan, and the pointer stays.
  const bool found = util::TryStrToInt(answer, k) && k >= 1 && k <= open.areaMessageCount &&
                     FindDisplayed(*open.currentBase, k, number);
  if (found) StoreAreaLastRead(open, lastUser, number);
  Confirm(term, lastUser, open, found);
  return true;
}

void LastReadResetMenu(Terminal& term, const AccessRules& rules, OpenAreaState& open,
                       UserSettings& user) {
  LogLine(term, "Reset messages");
  const int count = AreaCount(rules.areas);
  AreaPage page = FirstResetPage(count);
  SetBackground(term, 0);
  ClearScreen(term);
  for (;;) {
    NewLine(term);
    NewLine(term);
    ShowAreaPage(term, rules, open, user, page.first, page.last);
    SetColour(term, 14, 0);
    WriteRawLine(term, "Press \"D\" to reset all your tagged bases");
    SetColour(term, 15, 0);
    WriteRawLine(term, "or enter Base Number to reset");
    WriteRaw(term, "\"Q\" to quit, ENTER to continue list ");
    // Gives Enter, D, Q or a digit 1-9, so the final else branch below handles Enter, which shows
    // the next page.
    const uint8_t k = ReadMenuChoice(term, "DQ");
    if (IsListDigit(k)) {
      std::string rest;
      EditField(term, rest, 3);
      // The first digit comes from ReadMenuChoice and up to three more from the field, so "1" and
      // "234" give "1234".
      if (!ResetChosenArea(term, rules, open, user, util::Cut(std::string(1, static_cast<char>(k)) + rest, 5))) return;
    } else if (k == 'D') {
      ResetAllSelected(term, rules, open, user);
      // After D the menu ends, whatever the dialogs did.
      return;
    } else if (k == 'Q') {
      return;
    } else {
      page = NextAreaPage(page, count);
    }
  }
}

}  // namespace brim
