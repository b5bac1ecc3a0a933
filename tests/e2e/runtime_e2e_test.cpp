// The real brim binary, once at a local terminal (inside tmux) and once on a
// caller's connection (a socket on descriptor 1), showing its main screen
// and ending on a key.
#include <gtest/gtest.h>

#include <string>

#include "e2e_support.h"
#include "sample_board.h"
#include "support/temp_dir.h"

namespace brim::test {
namespace {

const char* const kMainScreen = "|14Welcome |07to the test board\r\n";

// The sample BBS with a main screen of the test's own and a caller who is
// not the sysop.
struct Board : SampleBoard {
  Board() : SampleBoard("JOHN DOE", "SPRINGFIELD") { dir.Write("Main.ans", kMainScreen); }
};

TEST(Runtime, LocalSessionAtTheTerminal) {
  if (!Installed({"tmux"})) GTEST_SKIP() << "tmux missing";
  Board board;
  LocalSession local(board.dir);
  ASSERT_TRUE(local.Shows("Welcome")) << local.Screen();
  const std::string screen = local.Screen();
  EXPECT_NE(screen.find("Welcome to the test board"), std::string::npos) << screen;
  EXPECT_NE(screen.find("[Time] 999"), std::string::npos) << screen;
  EXPECT_NE(screen.find("│ ALT-Z / Help"), std::string::npos) << screen;

  local.Keys("M-z");  // Alt-Z: the help line
  EXPECT_TRUE(local.Shows("Alt-K / Kick")) << local.Screen();
  local.Keys("q");
  ASSERT_TRUE(local.Ended());
  EXPECT_EQ(board.dir.Read("exit"), "0\n");
  // A normal end leaves the screen cleared.
  EXPECT_EQ(local.Screen().find("Welcome to the test board"), std::string::npos) << local.Screen();
}

TEST(Runtime, RemoteSessionOnDescriptorOne) {
  Board board;
  RemoteCall call(board.dir);
  // The main menu: a cleared screen, then the screen file.
  const std::string expected = "\x1b[2J\x1b[H\x1b[1;33mWelcome \x1b[0;37mto the test board\r\n";
  call.Expect("board\r\n");
  EXPECT_EQ(call.Seen().substr(0, expected.size()), expected);
  call.Send("q");
  EXPECT_EQ(call.ExitCode(), 0) << board.dir.Read("stderr");
}

TEST(Runtime, RemoteCallerHangsUp) {
  Board board;
  RemoteCall call(board.dir);
  call.Expect("board\r\n");
  call.HangUp();
  EXPECT_EQ(call.ExitCode(), 10);
  EXPECT_NE(board.dir.Read("stderr").find("carrier dropped, returning to bbs ..."), std::string::npos);
}

TEST(Runtime, MissingDropFile) {
  TempDir dir;
  dir.Write("ini.os2", "[general]\r\nDropType=3\r\n");
  RemoteCall call(dir);
  EXPECT_EQ(call.ExitCode(), 4);
  // The BBS's log gets the message alone: the build's identification
  // belongs to the debug trace.
  EXPECT_EQ(dir.Read("stderr"), "unable to find .\\DOOR.SYS\n");
}

}  // namespace
}  // namespace brim::test
