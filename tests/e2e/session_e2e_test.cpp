// Whole sessions of the real brim binary on the sample BBS: the sysop at
// the terminal and a caller on a socket each choose default areas in the
// configuration menu and quit. Afterwards brimuser.dat holds the choice,
// the activity log the session, and the work directory is empty.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "e2e_support.h"
#include "sample_bbs/sample_bbs.h"
#include "session/user_settings.h"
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
  if (system("command -v tmux >/dev/null 2>&1") != 0) GTEST_SKIP() << "tmux missing";
  TempDir dir;
  sample::WriteSampleBbs(sample::DefaultSample(dir.path()));
  Tmux tmux(dir);
  tmux.Start("cd " + dir.path() + " && TERM=xterm-256color " + BRIM_BINARY +
             " /L /S100 /ZSYSOP; echo $? > " + dir.path() + "/exit; sleep 60");
  const auto shows = [&](const std::string& text) {
    return WaitFor([&] { return tmux.Screen().find(text) != std::string::npos; });
  };
  ASSERT_TRUE(shows("[OS/2] Brim Command:")) << tmux.Screen();
  EXPECT_NE(tmux.Screen().find("Xfer Protocol   : ZModem"), std::string::npos);
  tmux.Keys("c");
  ASSERT_TRUE(shows("Configure Command:")) << tmux.Screen();
  tmux.Keys("d");
  ASSERT_TRUE(shows("Enter Area numbers")) << tmux.Screen();
  // The first caller starts with area 1; areas 4 and 5 join it.
  tmux.Keys("4 ,5 Enter");
  ASSERT_TRUE(shows("5   LOCAL AREA IN FIDO MESSAGES           \u221A")) << tmux.Screen();
  tmux.Keys("q");
  ASSERT_TRUE(shows("Configure Command:")) << tmux.Screen();
  tmux.Keys("q");
  ASSERT_TRUE(shows("[OS/2] Brim Command:")) << tmux.Screen();
  tmux.Keys("q");
  ASSERT_TRUE(WaitFor([&] { return dir.Exists("exit") && !dir.Read("exit").empty(); }));
  EXPECT_EQ(dir.Read("exit"), "0\n");

  const UserSettings u = StoredRecord(dir, 0);
  EXPECT_EQ(u.name, "SYSOP");
  EXPECT_EQ(std::vector<int16_t>(u.areas.begin(), u.areas.begin() + 4),
            (std::vector<int16_t>{1, 4, 5, 0}));
  ExpectLogInOrder(dir, {"User: SYSOP ", "Set default areas", "User finished", "END",
                         "Cleaning work directory"});
  ExpectEmptyWorkDirectory(dir);
}

TEST(Session, CallerOnASocket) {
  TempDir dir;
  sample::WriteSampleBbs(sample::DefaultSample(dir.path()));
  std::ofstream(dir / "ini.os2", std::ios::app) << "[general]\nDropType=3\n";
  dir.Write("DOOR.SYS",
            "COM1:\r\n38400\r\n8\r\n1\r\n38400\r\nY\r\nY\r\nY\r\nY\r\nJOHN DOE\r\n"
            "SPRINGFIELD\r\n555-1234\r\n555-1234\r\nX\r\n100\r\n1\r\n01/01/00\r\n3600\r\n60\r\n");
  // An earlier caller: John is a later, new one and starts without areas.
  UserSettings sysop;
  sysop.name = "SYSOP";
  sysop.areas[0] = 1;
  const UserRecord first = EncodeUserSettings(sysop);
  dir.Write("brimuser.dat", std::string(first.begin(), first.end()));

  RemoteDoor door(dir);
  ASSERT_TRUE(door.WaitForText("[OS/2] Brim Command: ")) << door.received();
  door.Send("c");
  ASSERT_TRUE(door.WaitForText("Configure Command: ")) << door.received();
  door.Send("d");
  ASSERT_TRUE(door.WaitForText("or [P]ageDown")) << door.received();
  door.Send("4\r");
  ASSERT_TRUE(door.WaitForText("or [P]ageDown", 2)) << door.received();
  door.Send("q");
  ASSERT_TRUE(door.WaitForText("Configure Command: ", 2)) << door.received();
  door.Send("q");
  ASSERT_TRUE(door.WaitForText("[OS/2] Brim Command: ", 2)) << door.received();
  door.Send("q");
  EXPECT_EQ(door.ExitCode(), 0) << dir.Read("stderr");

  EXPECT_EQ(StoredRecord(dir, 0).areas[0], 1);  // the sysop's record is untouched
  const UserSettings john = StoredRecord(dir, 1);
  EXPECT_EQ(john.alias, "JOHN DOE");
  EXPECT_EQ(john.level, 100);
  EXPECT_EQ(std::vector<int16_t>(john.areas.begin(), john.areas.begin() + 2),
            (std::vector<int16_t>{4, 0}));
  // A drop file gives no real name (only /Z does).
  EXPECT_EQ(john.name, "");
  ExpectLogInOrder(dir, {"User:  JOHN DOE", "Set default areas", "User finished", "END",
                         "Cleaning work directory"});
  ExpectEmptyWorkDirectory(dir);
}

}  // namespace
}  // namespace brim::test
