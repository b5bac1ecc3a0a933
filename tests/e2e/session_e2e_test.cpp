// Whole sessions of the real brim binary on the sample BBS: the sysop at
// the terminal and a caller on a socket each choose default areas in the
// configuration menu and quit. Afterwards brimuser.dat holds the choice,
// the activity log the session, and the work directory is empty.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "bbs/user_settings.h"
#include "e2e_support.h"
#include "sample_board.h"
#include "support/temp_dir.h"

namespace brim::test {
namespace {

UserSettings StoredRecord(const TempDir& dir, size_t index) {
  const std::string file = dir.Read("brimuser.dat");
  EXPECT_GE(file.size(), (index + 1) * 500);
  if (file.size() < (index + 1) * 500) return {};
  return DecodeUserSettings(std::span<const uint8_t, 500>(
      reinterpret_cast<const uint8_t*>(file.data()) + index * 500, 500));
}

void ExpectLogInOrder(const TempDir& dir, const std::vector<std::string>& lines) {
  const std::string log = dir.Read("Brim1.LOG");
  size_t at = 0;
  for (const std::string& l : lines) {
    const size_t found = log.find("% " + l + "\r\n", at);
    EXPECT_NE(found, std::string::npos) << l;
    if (found != std::string::npos) at = found;
  }
}

void ExpectEmptyWorkDirectory(const TempDir& dir) {
  ASSERT_TRUE(std::filesystem::is_directory(dir / "work.1"));
  EXPECT_TRUE(std::filesystem::is_empty(dir / "work.1"));
}

TEST(Session, SysopAtTheTerminal) {
  if (!Installed({"tmux"})) GTEST_SKIP() << "tmux missing";
  SampleBoard board;
  LocalSession local(board.dir);
  ASSERT_TRUE(local.Shows("[OS/2] Brim Command:")) << local.Screen();
  EXPECT_NE(local.Screen().find("Xfer Protocol   : ZModem"), std::string::npos);
  local.Keys("c");
  ASSERT_TRUE(local.Shows("Configure Command:")) << local.Screen();
  local.Keys("d");
  ASSERT_TRUE(local.Shows("Enter Area numbers")) << local.Screen();
  // The first caller starts with area 1; areas 4 and 5 join it.
  local.Keys("4 ,5 Enter");
  ASSERT_TRUE(local.Shows("5   LOCAL AREA IN FIDO MESSAGES           \u221A")) << local.Screen();
  local.Keys("q");
  ASSERT_TRUE(local.Shows("Configure Command:")) << local.Screen();
  local.Keys("q");
  ASSERT_TRUE(local.Shows("[OS/2] Brim Command:")) << local.Screen();
  local.Keys("q");
  ASSERT_TRUE(local.Ended());
  EXPECT_EQ(board.dir.Read("exit"), "0\n");

  const UserSettings u = StoredRecord(board.dir, 0);
  EXPECT_EQ(u.name, "SYSOP");
  EXPECT_EQ(std::vector<int16_t>(u.areas.begin(), u.areas.begin() + 4),
            (std::vector<int16_t>{1, 4, 5, 0}));
  ExpectLogInOrder(board.dir, {"User: SYSOP ", "Set default areas", "User finished", "END",
                               "Cleaning work directory"});
  ExpectEmptyWorkDirectory(board.dir);
}

TEST(Session, CallerOnASocket) {
  SampleBoard board("JOHN DOE", "SPRINGFIELD");
  // An earlier caller: John is a later, new one and starts without areas.
  UserSettings sysop;
  sysop.name = "SYSOP";
  sysop.areas[0] = 1;
  const UserRecord first = EncodeUserSettings(sysop);
  board.dir.Write("brimuser.dat", std::string(first.begin(), first.end()));

  RemoteCall call(board.dir);
  ASSERT_TRUE(call.Expect("[OS/2] Brim Command: ")) << call.Seen();
  call.Send("c");
  ASSERT_TRUE(call.Expect("Configure Command: ")) << call.Seen();
  call.Send("d");
  ASSERT_TRUE(call.Expect("or [P]ageDown")) << call.Seen();
  call.Send("4\r");
  ASSERT_TRUE(call.Expect("or [P]ageDown")) << call.Seen();
  call.Send("q");
  ASSERT_TRUE(call.Expect("Configure Command: ")) << call.Seen();
  call.Send("q");
  ASSERT_TRUE(call.Expect("[OS/2] Brim Command: ")) << call.Seen();
  call.Send("q");
  EXPECT_EQ(call.ExitCode(), 0) << board.dir.Read("stderr");

  EXPECT_EQ(StoredRecord(board.dir, 0).areas[0], 1);  // the sysop's record is untouched
  const UserSettings john = StoredRecord(board.dir, 1);
  EXPECT_EQ(john.alias, "JOHN DOE");
  EXPECT_EQ(john.level, 100);
  EXPECT_EQ(std::vector<int16_t>(john.areas.begin(), john.areas.begin() + 2),
            (std::vector<int16_t>{4, 0}));
  // A drop file gives no real name (only /Z does).
  EXPECT_EQ(john.name, "");
  ExpectLogInOrder(board.dir, {"User:  JOHN DOE", "Set default areas", "User finished", "END",
                               "Cleaning work directory"});
  ExpectEmptyWorkDirectory(board.dir);
}

}  // namespace
}  // namespace brim::test
