// The real brim binary, once at a local terminal (inside tmux) and once on a
// caller's connection (a socket on descriptor 1), showing its main screen
// and ending on a key.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "e2e_support.h"
#include "sample_bbs/sample_bbs.h"
#include "support/temp_dir.h"

namespace brim::test {
namespace {

const char* const kMainScreen = "|14Welcome |07to the test board\r\n";

// The sample BBS with a main screen of the test's own.
void WriteBoard(const TempDir& dir) {
  sample::WriteSampleBbs(sample::DefaultSample(dir.path()));
  dir.Write("Main.ans", kMainScreen);
}

TEST(Runtime, LocalSessionAtTheTerminal) {
  if (system("command -v tmux >/dev/null 2>&1") != 0) GTEST_SKIP() << "tmux missing";
  TempDir dir;
  WriteBoard(dir);
  Tmux tmux(dir);
  tmux.Start("cd " + dir.path() + " && TERM=xterm-256color " + BRIM_BINARY +
             " /L /S100 /ZSYSOP; echo $? > " + dir.path() + "/exit; sleep 60");
  ASSERT_TRUE(WaitFor([&] { return tmux.Screen().find("Welcome") != std::string::npos; }))
      << tmux.Screen();
  const std::string screen = tmux.Screen();
  EXPECT_NE(screen.find("Welcome to the test board"), std::string::npos) << screen;
  EXPECT_NE(screen.find("[Time] 999"), std::string::npos) << screen;
  EXPECT_NE(screen.find("│ ALT-Z / Help"), std::string::npos) << screen;

  tmux.Keys("M-z");  // Alt-Z: the help line
  EXPECT_TRUE(WaitFor([&] { return tmux.Screen().find("Alt-K / Kick") != std::string::npos; }))
      << tmux.Screen();
  tmux.Keys("q");
  ASSERT_TRUE(WaitFor([&] { return dir.Exists("exit") && !dir.Read("exit").empty(); }));
  EXPECT_EQ(dir.Read("exit"), "0\n");
  // A normal end leaves the screen cleared.
  EXPECT_EQ(tmux.Screen().find("Welcome to the test board"), std::string::npos) << tmux.Screen();
}

void WriteRemoteBoard(const TempDir& dir) {
  WriteBoard(dir);
  std::ofstream(dir / "ini.os2", std::ios::app) << "[general]\nDropType=3\n";
  std::string doorSys = "COM1:\r\n38400\r\n8\r\n1\r\n38400\r\nY\r\nY\r\nY\r\nY\r\nJOHN DOE\r\n"
                        "SPRINGFIELD\r\n555-1234\r\n555-1234\r\nX\r\n100\r\n1\r\n01/01/00\r\n"
                        "3600\r\n60\r\n";
  dir.Write("DOOR.SYS", doorSys);
}

TEST(Runtime, RemoteSessionOnDescriptorOne) {
  TempDir dir;
  WriteRemoteBoard(dir);
  RemoteDoor door(dir);
  // The main menu: a cleared screen, then the screen file.
  const std::string expected = "\x1b[2J\x1b[1;33mWelcome \x1b[0;37mto the test board\r\n";
  EXPECT_EQ(door.ReceiveUntil("board\r\n").substr(0, expected.size()), expected);
  door.Send("q");
  EXPECT_EQ(door.ExitCode(), 0) << dir.Read("stderr");
}

TEST(Runtime, RemoteCallerHangsUp) {
  TempDir dir;
  WriteRemoteBoard(dir);
  RemoteDoor door(dir);
  door.ReceiveUntil("board\r\n");
  door.HangUp();
  EXPECT_EQ(door.ExitCode(), 10);
  EXPECT_NE(dir.Read("stderr").find("carrier dropped, returning to bbs ..."), std::string::npos);
}

TEST(Runtime, MissingDropFile) {
  TempDir dir;
  dir.Write("ini.os2", "[general]\r\nDropType=3\r\n");
  RemoteDoor door(dir);
  EXPECT_EQ(door.ExitCode(), 4);
  // After the build's identification line.
  const std::string err = dir.Read("stderr");
  EXPECT_EQ(err.substr(0, 12), "Compiled by ");
  EXPECT_EQ(err.substr(err.find('\n') + 1), "unable to find .\\DOOR.SYS\n");
}

}  // namespace
}  // namespace brim::test
