/*
 * Tests ShowAnsiFile, which sends a screen file to the caller and mirrors it on the local screen.
 * It turns |NN pipe codes into ANSI colour sequences, adds .ANS to names without an extension and
 * can pause with a More prompt. The ScreenFiles fixture connects a caller and starts a call; Show
 * writes a file, displays it, flushes and returns what the caller received. Cases cover missing
 * files, byte handling, a code split across offset 4096, the local colours, and paging answered by
 * the caller or the local keyboard.
 */
#include "door/screen_files.h"

#include <gtest/gtest.h>

#include <string>

#include "door/caller_io.h"
#include "door/runtime_fixture.h"

namespace brim::test {
namespace {

class ScreenFiles : public ::testing::Test {
 protected:
  // caller binds to the socket t creates; t is declared first, so it is built before this
  // initialiser runs.
  ScreenFiles() : caller(t.ConnectCaller()) { StartCall(t); }
  std::string Show(const std::string& name, const std::string& bytes, bool pause = false) {
    t.dir.Write(name, bytes);
    ShowAnsiFile(t.door.term, name, pause);
    FlushOutput(t.door.term);
    return caller.Receive();
  }
  TestDoor t;
  SocketPair& caller;
};

std::string NumberedLines(int from, int to) {
  std::string text;
  for (int i = from; i <= to; ++i) text += "line " + std::to_string(i) + "\r\n";
  return text;
}

// The lookup ignores letter case on disk, so "config" finds config.ans; a name that has an
// extension is used as given.
TEST_F(ScreenFiles, NamesWithoutExtensionGetAns) {
  t.dir.Write("Main.ANS", "menu");
  ShowAnsiFile(t.door.term, "Main", false);
  FlushOutput(t.door.term);
  EXPECT_EQ(caller.Receive(), "menu");
  t.dir.Write("qwk.inf", "info");
  ShowAnsiFile(t.door.term, "qwk.inf", false);
  FlushOutput(t.door.term);
  EXPECT_EQ(caller.Receive(), "info");
  t.dir.Write("config.ans", "lower case on disk");
  ShowAnsiFile(t.door.term, "config", false);
  FlushOutput(t.door.term);
  EXPECT_EQ(caller.Receive(), "lower case on disk");
}

TEST_F(ScreenFiles, MissingFileTellsTheCaller) {
  ShowAnsiFile(t.door.term, "Missing", false);
  FlushOutput(t.door.term);
  EXPECT_EQ(caller.Receive(),
            "\x1b[36mU\x1b[1;36mnable to find \x1b[37m\"Missing.ANS\"\x1b[36m!  "
            "\x1b[0;36mP\x1b[1;36mlease inform SysOp.\r\n");
}

// Traced from the rows: |14 becomes bright yellow. A code needs two digits, so a final |1 stays
// text, and |99 is no code and passes unchanged. NUL bytes are dropped, and other bytes, ANSI
// included, pass as they are.
TEST_F(ScreenFiles, PipeCodesAndBytes) {
  const struct {
    const char* name;
    std::string file, sent;
  } cases[] = {
      {"code", "|14Hello", "\x1b[1;33mHello"},
      {"ansi passes", "\x1b[2J\x1b[1;31mX", "\x1b[2J\x1b[1;31mX"},
      {"NUL not sent", std::string("a\0b", 3), "ab"},
      {"ends with CR LF", "text\r\n", "text\r\n"},
      {"no line end", "x", "x"},
      {"last two bytes begin a code", "ab|1", "ab|1"},
      {"code at the very end", "ab|14", "ab\x1b[1;33m"},
      {"one byte after a final code", "ab|14X", "ab\x1b[1;33mX"},
      {"not a code", "|99|x", "|99|x"},
      {"empty", "", ""},
  };
  for (const auto& c : cases) {
    TestDoor fresh;
    SocketPair& line = fresh.ConnectCaller();
    fresh.dir.Write("f.ans", c.file);
    ShowAnsiFile(fresh.door.term, "f.ans", false);
    FlushOutput(fresh.door.term);
    EXPECT_EQ(line.Receive(), c.sent) << c.name;
  }
}

TEST_F(ScreenFiles, HelloInYellowOnTheLocalScreen) {
  Show("y.ans", "|14Hello");
  EXPECT_EQ(t.door.term.screen.RowText(1).substr(0, 6), "Hello ");
  EXPECT_EQ(t.door.term.screen.At(1, 1).attr, 14);
  EXPECT_EQ(t.door.term.screen.Attribute(), 14);  // the file's colour stays
}

// 4095 letters and then |14 put the code at offsets 4095 to 4097, across offset 4096; it must
// still be replaced as a whole.
TEST_F(ScreenFiles, AcrossTheBlockBoundary) {
  // 5000 bytes with a pipe code whose three bytes straddle offset 4096.
  std::string file;
  for (int i = 0; file.size() < 4095; ++i) file += static_cast<char>('a' + i % 26);
  file += "|14";
  while (file.size() < 5000) file += static_cast<char>('A' + file.size() % 26);
  const std::string sent = Show("big.ans", file);
  EXPECT_EQ(sent, file.substr(0, 4095) + "\x1b[1;33m" + file.substr(4098));
}

// The x sent ahead answers the prompt that comes after 22 lines. \x1b[14D\x1b[K then moves back
// over the 14 characters of "-- More [Y/n]?" and erases them. The prompt goes only to the caller,
// so no local row shows More.
TEST_F(ScreenFiles, MorePromptEveryTwentyTwoLines) {
  caller.Send("x");
  const std::string sent = Show("long.txt", NumberedLines(1, 30), true);
  const std::string prompt = "\x1b[1;30m-\x1b[0;37m- M\x1b[1;37more [Y/n]?\x1b[0;37m";
  const size_t at = sent.find(prompt);
  ASSERT_NE(at, std::string::npos);
  EXPECT_EQ(sent.substr(0, at), NumberedLines(1, 22));
  EXPECT_EQ(sent.substr(at + prompt.size()), "\x1b[14D\x1b[K" + NumberedLines(23, 30));
  for (int row = 1; row <= 25; ++row)
    EXPECT_EQ(t.door.term.screen.RowText(row).find("More"), std::string::npos) << row;
}

TEST_F(ScreenFiles, ShortFilesNeverPrompt) {
  // Exactly 22 lines fill the page without needing a prompt.
  EXPECT_EQ(Show("short.txt", NumberedLines(1, 22), true), NumberedLines(1, 22));
}

TEST_F(ScreenFiles, NoOrEscapeStopsTheDisplay) {
  for (const char* key : {"n", "N"}) {
    TestDoor fresh;
    SocketPair& line = fresh.ConnectCaller();
    StartCall(fresh);
    line.Send(key);
    fresh.dir.Write("long.txt", NumberedLines(1, 40));
    ShowAnsiFile(fresh.door.term, "long.txt", true);
    FlushOutput(fresh.door.term);
    const std::string sent = line.Receive();
    EXPECT_EQ(sent.find("line 23"), std::string::npos) << key;
    // The last 10 bytes are "?", the 7-byte colour reset, then CR LF.
    EXPECT_EQ(sent.substr(sent.size() - 10), "?\x1b[0;37m\r\n") << key;
  }
  t.door.caller.localMode = true;
  t.console.PushKeys("\x1b");
  t.dir.Write("long.txt", NumberedLines(1, 40));
  ShowAnsiFile(t.door.term, "long.txt", true);
  EXPECT_EQ(t.door.term.screen.RowText(22).substr(0, 8), "line 22 ");
  EXPECT_EQ(t.door.term.screen.RowText(23).substr(0, 15), "-- More [Y/n]? ");
}

}  // namespace
}  // namespace brim::test
