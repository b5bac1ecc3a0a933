// The brim binary as a Linux command: help and version on standard output,
// one synopsis in the usage, the README and the manual page, nothing of the
// build in the BBS's log, and a drop file directory of any length.
#include <gtest/gtest.h>

#include <string>

#include "door/usage.h"
#include "e2e_support.h"
#include "sample_board.h"

namespace brim::test {
namespace {

// The command's standard output, then "exit=N".
std::string Command(const std::string& args) {
  return test::Run(std::string(BRIM_BINARY) + " " + args + " 2>/dev/null </dev/null; echo exit=$?");
}

TEST(Command, HelpAndVersionOnStandardOutput) {
  for (const char* help : {"'/?'", "-?", "-h", "--help", "/N2 --help"})
    EXPECT_EQ(Command(help), UsageText() + "exit=0\n") << help;
  EXPECT_EQ(Command("--version"), "brim 1.00 Beta - OS/2\nexit=0\n");
  EXPECT_NE(UsageText().find("/P<path>"), std::string::npos);
}

TEST(Command, OneSynopsisInUsageReadmeAndManualPage) {
  std::string manual = ReadHost(std::string(BRIM_SOURCE_DIR) + "/doc/brim.1");
  for (const char* roff : {"\\fB", "\\fR"})
    for (size_t at; (at = manual.find(roff)) != std::string::npos;) manual.erase(at, 3);
  for (size_t at; (at = manual.find("\\-")) != std::string::npos;) manual.erase(at, 1);
  const std::string readme = ReadHost(std::string(BRIM_SOURCE_DIR) + "/README.md");
  const std::string usage = UsageText();
  for (size_t start = 0; start < usage.size();) {
    const size_t end = usage.find('\n', start);
    std::string line = usage.substr(start, end - start);
    start = end + 1;
    if (line.find("brim ") == std::string::npos) break;  // the synopsis ends at the blank line
    line = line.substr(line.find("brim "));
    EXPECT_NE(manual.find("\n" + line + "\n"), std::string::npos) << line;
    EXPECT_NE(readme.find("    " + line + "\n"), std::string::npos) << line;
  }
}

TEST(Command, BuildLineOnlyInTheTraceAndLongDropPath) {
  SampleBoard board;
  // A node directory far longer than a DOS path.
  const std::string node = "nodes/" + std::string(60, 'n') + "/node1";
  test::Run("mkdir -p " + (board.dir / node));
  board.dir.Write(node + "/DOOR.SYS", board.dir.Read("DOOR.SYS"));
  test::Run("rm " + (board.dir / "DOOR.SYS"));
  board.dir.Write("ini.os2", board.dir.Read("ini.os2") + "Debug=TRUE\n");
  CallSetup setup;
  setup.args = {"/P" + (board.dir / node)};
  RemoteCall call(board.dir, board.Path(), setup);
  ASSERT_TRUE(call.Expect("Brim Command: ")) << board.dir.Read("stderr");
  call.Send("Q");
  EXPECT_EQ(call.ExitCode(), 0);
  EXPECT_EQ(board.dir.Read("stderr").find("Compiled by"), std::string::npos) << board.dir.Read("stderr");
  EXPECT_EQ(board.dir.Read("debug.txt").find("Compiled by g++ "), 0u) << board.dir.Read("debug.txt");
}

}  // namespace
}  // namespace brim::test
