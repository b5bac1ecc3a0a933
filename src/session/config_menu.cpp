/*
 * Runs the configuration menu loop: each pass redraws config.ans from the start directory, reads
 * one key, upper-cases it and hands it to RunConfigCommand, which logs the choice and calls the
 * matching picker or screen. SetPackageSize and PickFiles draw over protoarc.ans and write their
 * answers straight into the session and user records held by Door.
 */
#include "session/config_menu.h"

#include <string>

#include "bbs/area_menus.h"
#include "bbs/edit_field.h"
#include "door/caller_io.h"
#include "door/logs.h"
#include "door/screen_files.h"
#include "session/door_areas.h"
#include "session/door_context.h"
#include "transfer/archiving.h"
#include "transfer/protocol.h"
#include "util/strings.h"

namespace brim {
namespace {

constexpr int16_t kDefaultPackageSize = 500;
constexpr uint8_t kBlinkingLightRed = 140;

void ShowStartDirScreen(Door& door, std::string_view name) {
  // The screen path joins the start directory and the name with a backslash.
  ShowAnsiFile(door.term, door.session.startDir + "\\" + std::string(name), false);
}

// One entry of the menu; unknown keys do nothing.
void RunConfigCommand(Door& door, uint8_t key) {
  switch (key) {
    case 'S':
      LogLine(door.term, "Picked Protocol");
      door.user.protocol =
          PickProtocol(door.term, door.config, door.user.protocol, door.session.startDir);
      break;
    case 'P':
      LogLine(door.term, "Picked Archiver");
      door.user.archiver = PickArchiver(door.term, door.config, door.transfer, door.user.archiver,
                                        door.session.startDir);
      break;
    case 'D':
      LogLine(door.term, "Set default areas");
      AreaSelectionMenu(door.term, AccessRulesOf(door), door.open, door.user);
      break;
    case 'L':
      LogLine(door.term, "Set package size");
      SetPackageSize(door);
      break;
    case 'R':
      LogLine(door.term, "Reset messages");
      LastReadResetMenu(door.term, AccessRulesOf(door), door.open, door.user);
      break;
    case 'O':
      LogLine(door.term, "Picked files");
      PickFiles(door);
      break;
    default:
      break;
  }
}

}  // namespace

int16_t PackageSizeFromText(std::string_view text) {
  int16_t n = 0;
  while (!text.empty() && !util::ParseInt16(text, n)) text.remove_suffix(1);
  // n is used only when the loop stopped on a successful parse.
  return text.empty() ? kDefaultPackageSize : n;
}

void ConfigureMenu(Door& door) {
  for (;;) {
    SetBackground(door.term, 0);
    ClearScreen(door.term);
    ShowStartDirScreen(door, "config.ans");
    SetColour(door.term, 15, 1);
    GotoXY(door.term, 1, 18);
    Print(door.term, "Configure Command: ");
    // The key is upper-cased before both the Q test and the switch, so lower-case letters work
    // too.
    const uint8_t key = static_cast<uint8_t>(util::UpperChar(static_cast<char>(GetKey(door.term))));
    ClearScreen(door.term);
    if (key == 'Q') return;
    RunConfigCommand(door, key);
    // Checked after each command so that a dropped caller does not keep the loop redrawing the
    // menu.
    if (ConnectionLost(door.term)) return;
  }
}

void SetPackageSize(Door& door) {
  SetBackground(door.term, 0);
  ClearScreen(door.term);
  ShowStartDirScreen(door, "protoarc.ans");
  SetBackground(door.term, 1);
  SetForeground(door.term, 14);
  GotoXY(door.term, 15, 12);
  Print(door.term, "Enter Maximum Number of Messages For Your Mail Package :");
  std::string text;
  EditField(door.term, text, 4);
  // Whatever was typed, even nothing, replaces the session's size; an empty field gives 500.
  door.session.maxMessages = PackageSizeFromText(text);
  GotoXY(door.term, 15, 14);
  // Shows the value actually stored, so the caller sees 500 when the typing held no number.
  PrintLine(door.term, "Maximum set to - " + util::IntToStr(door.session.maxMessages));
  GotoXY(door.term, 15, 15);
  Print(door.term, "This is valid for ");
  SetForeground(door.term, kBlinkingLightRed);
  Print(door.term, "THIS");
  SetForeground(door.term, 7);
  PrintLine(door.term, " session ONLY.");
  GotoXY(door.term, 15, 17);
  Pause(door.term);
  SetBackground(door.term, 0);
}

void PickFiles(Door& door) {
  SetBackground(door.term, 0);
  ClearScreen(door.term);
  ShowStartDirScreen(door, "protoarc.ans");
  SetBackground(door.term, 1);
  UserSettings& u = door.user;
  // Each question holds a reference to the UserSettings field it sets, so the loop writes the
  // answers back directly.
  struct Question {
    int row;
    const char* text;
    bool& field;
  };
  const Question questions[] = {
      {10, "DO you want the LATEST INFO file included ? ", u.includeLatest},
      {11, "DO you want the WELCOME file included ? ", u.includeWelcome},
      {12, "DO you want the LOGOFF file included ? ", u.includeLogoff},
      {13, "DO you want the list of NEW files included ? ", u.includeNewFiles},
  };
  for (const Question& q : questions) {
    GotoXY(door.term, 20, q.row);
    Print(door.term, q.text);
    q.field = YesNoBar(door.term, q.field);  // the bar starts on the saved answer
  }
  SetBackground(door.term, 0);
}

}  // namespace brim
