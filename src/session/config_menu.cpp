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
  ShowAnsiFile(door, door.session.startDir + "\\" + std::string(name), false);
}

// One entry of the menu; unknown keys do nothing.
void RunConfigCommand(Door& door, uint8_t key) {
  switch (key) {
    case 'S':
      LogLine(door, "Picked Protocol");
      door.user.protocol =
          PickProtocol(door, door.config, door.user.protocol, door.session.startDir);
      break;
    case 'P':
      LogLine(door, "Picked Archiver");
      door.user.archiver = PickArchiver(door, door.config, door.transfer, door.user.archiver,
                                        door.session.startDir);
      break;
    case 'D':
      LogLine(door, "Set default areas");
      AreaSelectionMenu(door.term, AccessRulesOf(door), door.open, door.user);
      break;
    case 'L':
      LogLine(door, "Set package size");
      SetPackageSize(door);
      break;
    case 'R':
      LogLine(door, "Reset messages");
      LastReadResetMenu(door.term, AccessRulesOf(door), door.open, door.user);
      break;
    case 'O':
      LogLine(door, "Picked files");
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
  return text.empty() ? kDefaultPackageSize : n;
}

void ConfigureMenu(Door& door) {
  for (;;) {
    SetBackground(door, 0);
    ClearScreen(door);
    ShowStartDirScreen(door, "config.ans");
    SetColour(door, 15, 1);
    GotoXY(door, 1, 18);
    Print(door, "Configure Command: ");
    const uint8_t key = static_cast<uint8_t>(util::UpperChar(static_cast<char>(GetKey(door))));
    ClearScreen(door);
    if (key == 'Q') return;
    RunConfigCommand(door, key);
    if (ConnectionLost(door)) return;
  }
}

void SetPackageSize(Door& door) {
  SetBackground(door, 0);
  ClearScreen(door);
  ShowStartDirScreen(door, "protoarc.ans");
  SetBackground(door, 1);
  SetForeground(door, 14);
  GotoXY(door, 15, 12);
  Print(door, "Enter Maximum Number of Messages For Your Mail Package :");
  std::string text;
  EditField(door.term, text, 4);
  door.session.maxMessages = PackageSizeFromText(text);
  GotoXY(door, 15, 14);
  PrintLine(door, "Maximum set to - " + util::IntToStr(door.session.maxMessages));
  GotoXY(door, 15, 15);
  Print(door, "This is valid for ");
  SetForeground(door, kBlinkingLightRed);
  Print(door, "THIS");
  SetForeground(door, 7);
  PrintLine(door, " session ONLY.");
  GotoXY(door, 15, 17);
  Pause(door);
  SetBackground(door, 0);
}

void PickFiles(Door& door) {
  SetBackground(door, 0);
  ClearScreen(door);
  ShowStartDirScreen(door, "protoarc.ans");
  SetBackground(door, 1);
  UserSettings& u = door.user;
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
    GotoXY(door, 20, q.row);
    Print(door, q.text);
    q.field = YesNoBar(door, q.field);  // the bar starts on the saved answer
  }
  SetBackground(door, 0);
}

}  // namespace brim
