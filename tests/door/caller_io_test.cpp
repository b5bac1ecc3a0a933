/*
 * Tests the door's terminal layer from both ends: the caller's socket and the local screen and
 * console. Output calls must send the expected ANSI bytes and leave matching text and colour
 * attributes on screen, while local mode sends nothing. Key reading is checked against remote
 * escape sequences, the lone-ESC wait, local extended keys and activity stamps. The prompts
 * InputLine, YesNoBar and PressAnyKey are fed scripted keys, and a closed caller socket must end
 * the call. The fixture connects a caller and starts the call before each test, and table tests
 * build a fresh TestDoor per case so no colour or cursor state carries over.
 */
#include "door/caller_io.h"

#include <gtest/gtest.h>

#include <string>
#include <tuple>

#include "door/runtime_fixture.h"
#include "door/serial_port.h"
#include "platform/console.h"

namespace brim::test {
namespace {

using platform::scan::kF1;
using platform::scan::kUp;

class CallerIo : public ::testing::Test {
 protected:
  // caller is bound from t in the initializer list, which works because t is declared above it and
  // so is constructed first.
  CallerIo() : caller(t.ConnectCaller()) { StartCall(t); }
  TestDoor t;
  SocketPair& caller;
  Door& door = t.door;
};

TEST_F(CallerIo, PrintTurnsPipeCodesIntoAnsi) {
  // A doubled pipe prints one literal pipe, lowercase and uppercase B codes both set a background,
  // and forms such as |24, |1x or a trailing |0 pass through as plain text.
  const struct {
    std::string text, sent, shown;
  } cases[] = {
      {"|03Hello |11World", "\x1b[36mHello \x1b[1;36mWorld", "Hello World"},
      {"100|x%", "100|x%", "100|x%"},
      {"||03A", "|\x1b[36mA", "|A"},
      {"|b7x", "\x1b[47mx", "x"},
      {"|B7x", "\x1b[47mx", "x"},
      {"|24|1x|B8", "|24|1x|B8", "|24|1x|B8"},
      {"end|0", "end|0", "end|0"},
      {"|16|23", "\x1b[47m", ""},  // 16-23 are backgrounds; 0 is already set
  };
  for (const auto& c : cases) {
    // No StartCall here: only Print's output and screen text are checked.
    TestDoor fresh;
    SocketPair& line = fresh.ConnectCaller();
    Print(fresh.door.term, c.text);
    FlushOutput(fresh.door.term);
    EXPECT_EQ(line.Receive(), c.sent) << c.text;
    // One column past the shown text must be blank, so no code leaves stray characters; for "Hello
    // World" the first 12 columns are compared.
    EXPECT_EQ(fresh.door.term.screen.RowText(1).substr(0, c.shown.size() + 1), c.shown + " ")
        << c.text;
  }
}

TEST_F(CallerIo, PrintColoursTheLocalScreen) {
  // Column 1 gets 0x03, column 7 ('W') gets 0x0B, and column 12 ('!') gets 0x1B because B1 sets
  // background 1 while foreground 11 stays.
  Print(door.term, "|03Hello |11World|B1!");
  EXPECT_EQ(door.term.screen.At(1, 1).attr, 0x03);
  EXPECT_EQ(door.term.screen.At(7, 1).attr, 0x0B);
  EXPECT_EQ(door.term.screen.At(12, 1).attr, 0x1B);
}

TEST_F(CallerIo, ColourChanges) {
  // Unchanged colours send nothing; dropping from bright 0x0E to 3 needs "0;" to clear intensity;
  // a background of 9 sends a bare reset to the caller while the local attribute becomes 0x17, the
  // same as background 1.
  const struct {
    uint8_t start;
    bool foreground;
    uint8_t colour;
    std::string sent;
    uint8_t attribute;
  } cases[] = {
      {0x0B, true, 11, "", 0x0B},
      {0x0E, true, 3, "\x1b[0;36m", 0x03},
      {0x17, true, 15, "\x1b[1;37m", 0x1F},  // background bits stay
      {0x07, true, 1, "\x1b[34m", 0x01},
      {0x07, false, 1, "\x1b[44m", 0x17},
      {0x07, false, 9, "\x1b[m", 0x17},  // beyond 7: a full reset for the caller
      {0x17, false, 1, "", 0x17},
  };
  for (const auto& c : cases) {
    // Setting the start attribute directly makes each case independent of the one before.
    door.term.screen.SetAttribute(c.start);
    if (c.foreground)
      SetForeground(door.term, c.colour);
    else
      SetBackground(door.term, c.colour);
    FlushOutput(door.term);
    EXPECT_EQ(caller.Receive(), c.sent) << int(c.start) << " " << int(c.colour);
    EXPECT_EQ(door.term.screen.Attribute(), c.attribute) << int(c.start) << " " << int(c.colour);
  }
}

TEST_F(CallerIo, CursorSequences) {
  GotoXY(door.term, 10, 5);
  FlushOutput(door.term);
  EXPECT_EQ(caller.Receive(), "\x1b[5;10H");
  EXPECT_EQ(door.term.screen.WhereX(), 10);
  EXPECT_EQ(door.term.screen.WhereY(), 5);
  // A zero move sends nothing and a move of one omits the count, so the column goes 10, 9, 4, then
  // 16.
  CursorLeft(door.term, 0);
  CursorLeft(door.term, 1);
  CursorLeft(door.term, 5);
  CursorRight(door.term, 12);
  FlushOutput(door.term);
  EXPECT_EQ(caller.Receive(), "\x1b[D\x1b[5D\x1b[12C");
  EXPECT_EQ(door.term.screen.WhereX(), 16);
  // From column 16, column 3 is 13 left; the repeated call sends nothing, and column 9 is then 6
  // right.
  GotoColumn(door.term, 3);
  GotoColumn(door.term, 3);
  GotoColumn(door.term, 9);
  FlushOutput(door.term);
  EXPECT_EQ(caller.Receive(), "\x1b[13D\x1b[6C");
  ClearToEol(door.term);
  ClearScreen(door.term);
  SaveCursor(door.term);
  RestoreCursor(door.term);
  Beep(door.term);
  FlushOutput(door.term);
  EXPECT_EQ(caller.Receive(), "\x1b[K\x1b[2J\x1b[H\x1b[s\x1b[u\a");
  // The NUL in the middle does not reach the caller.
  SendRemote(door.term, std::string("a\0b", 3));
  FlushOutput(door.term);
  EXPECT_EQ(caller.Receive(), "ab");
}

// SetBackground(2) on the 0x0E left by |14 gives 0x2E.
TEST_F(CallerIo, LocalModeSendsNothingAndShowsEverything) {
  door.caller.localMode = true;
  Print(door.term, "|14Local ");
  WriteRawLine(door.term, "text");
  GotoXY(door.term, 3, 4);
  ClearToEol(door.term);
  SetBackground(door.term, 2);
  FlushOutput(door.term);
  EXPECT_EQ(caller.Receive(), "");
  EXPECT_EQ(door.term.screen.RowText(1).substr(0, 11), "Local text ");
  EXPECT_EQ(door.term.screen.At(1, 1).attr, 0x0E);
  EXPECT_EQ(door.term.screen.Attribute(), 0x2E);
}

TEST_F(CallerIo, LocalOnlyOutput) {
  // WriteAt shows "|03at" literally at column 5 of row 2, covering columns 5 to 9, so LocalMessage
  // continues at column 10 with its pipe codes applied; the console log gets the text without
  // codes and "\r\n" as "\n".
  WriteAt(door.term, 5, 2, "|03at");
  LocalMessage(door.term, "|12red|07 grey\r\n");
  FlushOutput(door.term);
  EXPECT_EQ(caller.Receive(), "");
  EXPECT_EQ(ScreenText(t, 5, 2, 5), "|03at");
  EXPECT_EQ(ScreenText(t, 10, 2, 8), "red grey");
  EXPECT_EQ(door.term.screen.At(10, 2).attr, 12);
  EXPECT_EQ(door.term.screen.At(14, 2).attr, 7);
  EXPECT_EQ(t.console.messages, "red grey\n");
}

TEST_F(CallerIo, AlarmTakes450Milliseconds) {
  const int64_t before = t.clock.ElapsedMs();
  // Alarm runs on the test clock and rings only the console bell.
  Alarm(door.term);
  EXPECT_EQ(t.clock.ElapsedMs() - before, 450);
  EXPECT_EQ(t.console.bells, 1);
  FlushOutput(door.term);
  EXPECT_EQ(caller.Receive(), "");
}

TEST_F(CallerIo, KeysFromTheCaller) {
  const struct {
    std::string sent;
    uint8_t key;
    // Points at the edit flag the key must set, or nullptr when none should be set.
    bool KeyFlags::*flag;
  } cases[] = {
      {"\x1b[A", 0, &KeyFlags::keyUp},     {"\x1b[B", 0, &KeyFlags::keyDown},
      {"\x1b[C", 0, &KeyFlags::keyRight},  {"\x1b[D", 0, &KeyFlags::keyLeft},
      {"\x1b[H", 0, &KeyFlags::keyHome},   {"\x1b[K", 0, &KeyFlags::keyEnd},
      {"\x7f", 127, &KeyFlags::keyDelete}, {"\x1b[Z", 'Z', nullptr},
      {"\x1bx", 'x', nullptr},             {"\x1b[", '[', nullptr},
      {"\x1b", 27, nullptr},               {"q", 'q', nullptr},
  };
  for (const auto& c : cases) {
    caller.Send(c.sent);
    const Key pressed = ReadKey(door.term);
    // substr(1) drops the leading byte so the failure message prints readably.
    EXPECT_EQ(pressed.character, c.key) << c.sent.substr(1);
    EXPECT_FALSE(door.term.rt.lastKeyLocal);
    KeyFlags expected;
    if (c.flag) expected.*(c.flag) = true;
    const KeyFlags& k = pressed.edit;
    EXPECT_EQ(std::tie(k.keyUp, k.keyDown, k.keyLeft, k.keyRight, k.keyHome, k.keyEnd,
                       k.keyDelete),
              std::tie(expected.keyUp, expected.keyDown, expected.keyLeft, expected.keyRight,
                       expected.keyHome, expected.keyEnd, expected.keyDelete))
        << c.sent.substr(1);
    // The door is shared across cases, so a leftover byte would turn into the next case's key.
    EXPECT_FALSE(PortCharReady(door.term)) << "every byte of " << c.sent.substr(1) << " used";
  }
}

// GetKey waits about a quarter second of test clock for more bytes before giving a lone ESC as 27.
TEST_F(CallerIo, LoneEscapeAfterAQuarterSecond) {
  caller.Send("\x1b");
  const int64_t before = t.clock.ElapsedMs();
  EXPECT_EQ(GetKey(door.term), 27);
  const int64_t waited = t.clock.ElapsedMs() - before;
  EXPECT_GE(waited, 240);
  EXPECT_LE(waited, 400);
}

TEST_F(CallerIo, LocalKeys) {
  // The extended F1 key comes back from GetKey as ';' and marks the key as local.
  t.console.PushExtended(kF1);
  EXPECT_EQ(GetKey(door.term), ';');
  EXPECT_TRUE(door.term.rt.lastKeyLocal);
  t.console.PushExtended(kUp);
  const Key up = ReadKey(door.term);
  EXPECT_EQ(up.character, 0);
  EXPECT_TRUE(up.edit.keyUp);
  // The local keyboard wins when both have a key; a local ESC is a key of
  // its own.
  caller.Send("c");
  t.console.PushKeys("\x1b");
  EXPECT_EQ(GetKey(door.term), 27);
  EXPECT_EQ(GetKey(door.term), 'c');
}

TEST_F(CallerIo, LocalDeleteInLocalModeIsNoKey) {
  door.caller.localMode = true;
  t.console.PushKeys("\x7f");
  const Key pressed = ReadKey(door.term);
  EXPECT_EQ(pressed.character, 0);
  EXPECT_FALSE(pressed.edit.keyDelete);
}

// 125 seconds of test clock with nothing waiting leave the stamp alone; once a key waits, the
// stamp reads 2 minutes 5 seconds.
TEST_F(CallerIo, KeyWaitingNotesActivity) {
  t.clock.AdvanceSeconds(125);
  EXPECT_FALSE(KeyWaiting(door.term));
  EXPECT_EQ(door.term.rt.lastActivity.minute, 0);
  caller.Send("k");
  EXPECT_TRUE(KeyWaiting(door.term));
  EXPECT_EQ(door.term.rt.lastActivity.minute, 2);
  EXPECT_EQ(door.term.rt.lastActivity.second, 5);
}

// defaultText is the field's starting content and maxLen its width; name labels failures.
struct InputCase {
  const char* name;
  std::string defaultText;
  uint8_t maxLen;
  std::string keys;
  std::string result;
};

TEST_F(CallerIo, InputLineEdits) {
  const std::string left = "\x1b[D", right = "\x1b[C", home = "\x1b[H", end = "\x1b[K";
  const InputCase cases[] = {
      {"default cut to the field", "abc", 2, "\r", "ab"},
      {"sixth character refused", "", 5, "abcdef\r", "abcde"},
      {"insert in the middle", "ac", 10, left + "b\r", "abc"},
      {"backspace", "abc", 10, "\bX\r", "abX"},
      {"backspace at the start", "abc", 10, home + "\b\r", "abc"},
      {"delete at the cursor", "abc", 10, home + "\x7f\r", "bc"},
      {"delete at the end", "abc", 10, "\x7f\r", "abc"},
      {"home and end", "bc", 10, home + "a" + end + "d\r", "abcd"},
      {"right stops at the end", "ab", 10, right + right + "c\r", "abc"},
      {"left stops at the start", "b", 10, left + left + "a\r", "ab"},
      {"ctrl-y clears", "abc", 10, "\x19xy\r", "xy"},
      {"control keys ignored", "", 10, std::string("a\x01\x02\xff b\r"), "a b"},
      {"high characters taken", "", 10, "\x81\xfe\r", "\x81\xfe"},
  };
  // Each case gets its own door and started call, so keys left over from a case cannot reach the
  // next.
  for (const InputCase& c : cases) {
    TestDoor fresh;
    SocketPair& line = fresh.ConnectCaller();
    StartCall(fresh);
    line.Send(c.keys);
    EXPECT_EQ(InputLine(fresh.door.term, c.defaultText, c.maxLen, false), c.result) << c.name;
  }
  // ESC clears the field and editing goes on (a remote ESC waits for a
  // possible cursor sequence, so the local keyboard types this one).
  TestDoor fresh;
  fresh.ConnectCaller();
  StartCall(fresh);
  fresh.console.PushKeys("\x1bxy\r");
  EXPECT_EQ(InputLine(fresh.door.term, "abc", 10, false), "xy");
}

TEST_F(CallerIo, InputLineFieldAndScreens) {
  caller.Send("hi\r");
  // The final true draws the field: background 47, save cursor, four blanks to paint the width,
  // restore, then the echo, background 40 and CRLF.
  EXPECT_EQ(InputLine(door.term, "", 4, true), "hi");
  FlushOutput(door.term);
  EXPECT_EQ(caller.Receive(), "\x1b[47m\x1b[s    \x1b[uhi\x1b[40m\r\n");
  EXPECT_EQ(door.term.screen.RowText(1).substr(0, 5), "hi   ");
  // Column 4 is a painted blank, white on white, and the attribute is back to 0x07 afterwards.
  EXPECT_EQ(door.term.screen.At(4, 1).attr, 0x77);
  EXPECT_EQ(door.term.screen.Attribute(), 0x07);
}

TEST_F(CallerIo, YesNoBar) {
  // Space toggles the choice, CR takes it, y and n answer at once, right arrow moves to No, and an
  // uppercase Y answers yes after ESC, q and two spaces.
  const struct {
    bool defaultYes;
    std::string keys;
    bool result;
  } cases[] = {
      {false, " \r", true}, {false, "\r", false}, {true, "n", false},   {false, "y", true},
      {true, "\x1b[C\r", false}, {false, "\x1bq  Y", true},
  };
  for (const auto& c : cases) {
    TestDoor fresh;
    SocketPair& line = fresh.ConnectCaller();
    StartCall(fresh);
    line.Send(c.keys);
    EXPECT_EQ(YesNoBar(fresh.door.term, c.defaultYes), c.result) << c.keys;
  }
}

TEST_F(CallerIo, YesNoBarShowsTheBarAndRestoresColours) {
  door.caller.localMode = true;
  door.term.screen.SetAttribute(0x0B);
  t.console.PushKeys("\x1b\r");  // ESC does not end the bar
  EXPECT_TRUE(YesNoBar(door.term, true));
  EXPECT_EQ(door.term.screen.RowText(1).substr(0, 10), " Yes  No \xDB");
  // Column 2 is the highlighted Yes at 0x70 and column 7 the dim No at 0x08; the caller's 0x0B is
  // restored afterwards.
  EXPECT_EQ(door.term.screen.At(2, 1).attr, 0x70);
  EXPECT_EQ(door.term.screen.At(7, 1).attr, 0x08);
  EXPECT_EQ(door.term.screen.Attribute(), 0x0B);
}

TEST_F(CallerIo, PressAnyKeyEndsOnAKeyOrALostLine) {
  // The key press stamps lastActivity with the current minute, 20.
  t.clock.AdvanceSeconds(20 * 60);  // a long transfer
  caller.Send("x");
  PressAnyKey(door.term);
  FlushOutput(door.term);
  EXPECT_EQ(caller.Receive(), "Press any key...\r\n");
  EXPECT_EQ(door.term.rt.lastActivity.minute, 20);

  caller.CloseCaller();
  // Once the caller's socket is closed, PressAnyKey exits the door with code 10.
  EXPECT_EQ(ExitCodeOf([&] { PressAnyKey(door.term); }), 10);
}

TEST_F(CallerIo, ConnectionLost) {
  EXPECT_FALSE(ConnectionLost(door.term));
  door.caller.localMode = true;
  EXPECT_FALSE(ConnectionLost(door.term));
  // The hungUp flag alone counts as lost, even in local mode.
  door.term.rt.hungUp = true;
  EXPECT_TRUE(ConnectionLost(door.term));
  door.caller.localMode = false;
  caller.CloseCaller();
  EXPECT_TRUE(ConnectionLost(door.term));
}

}  // namespace
}  // namespace brim::test
