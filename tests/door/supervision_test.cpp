/*
 * Tests the door's session supervision: elapsed-time and minutes-left arithmetic, the exits for an
 * exhausted time limit and for inactivity, the status line on row 25 with its Alt-Z help line, the
 * sysop's Alt keys, chat and carrier loss. TestDoor provides a settable clock, a local console and
 * a socket pair standing in for the caller's line. StartCall begins a call with the given minute
 * limit, and ExitCodeOf is used around steps that end the door so their exit code can be checked.
 * The Supervision fixture connects a caller and starts a 45-minute call before each test.
 */
#include "door/supervision.h"

#include <gtest/gtest.h>

#include <string>

#include "door/caller_io.h"
#include "door/runtime_fixture.h"
#include "platform/console.h"

namespace brim::test {
namespace {

namespace scan = platform::scan;

// A then that is later than now in the same hour gives zero, while 23:58 to 00:01 wraps across
// midnight to 3 minutes.
TEST(ElapsedTime, Table) {
  const struct {
    TimeOfDay now, then;
    int hours, minutes, seconds;
  } cases[] = {
      {{12, 0, 0}, {11, 0, 0}, 1, 0, 0},
      {{13, 30, 15}, {12, 0, 0}, 1, 30, 15},
      {{0, 1, 0}, {23, 58, 0}, 0, 3, 0},   // past midnight
      {{12, 0, 0}, {12, 5, 0}, 0, 0, 0},   // clock went back within the hour
      {{12, 4, 59}, {12, 0, 0}, 0, 4, 59},
  };
  for (const auto& c : cases) {
    const Elapsed e = ElapsedTime(c.now, c.then);
    EXPECT_EQ(e.hours, c.hours);
    EXPECT_EQ(e.minutes, c.minutes);
    // Seconds are compared only where the expected value is nonzero, so rows expecting 0 seconds
    // leave e.seconds unchecked.
    if (c.seconds) {
      EXPECT_EQ(e.seconds, c.seconds);
    }
  }
}

TEST(MinutesLeft, CountsWholeMinutesAcrossMidnight) {
  TestDoor t;
  t.clock.Set(2000, 3, 5, 23, 58, 0);
  StartCall(t, 10);
  t.clock.Set(2000, 3, 6, 0, 1, 0);
  // Ten minutes from 23:58 with 3 minutes used by 00:01 leaves 7.
  EXPECT_EQ(MinutesLeft(t.door.term), 7);

  StartCall(t, 90);
  t.clock.AdvanceSeconds(61 * 60);
  // 90 minus 61 elapsed minutes is 29; another 59 seconds makes 61:59, still 29, because only
  // whole minutes are counted.
  EXPECT_EQ(MinutesLeft(t.door.term), 29);
  t.clock.AdvanceSeconds(59);
  EXPECT_EQ(MinutesLeft(t.door.term), 29);
}

class Supervision : public ::testing::Test {
 protected:
  // t is declared before caller, so the TestDoor exists when ConnectCaller runs on it.
  Supervision() : caller(t.ConnectCaller()) {
    t.door.runtime.doorName = "BRIM";
    t.door.caller.userName = "JOHN DOE";
    StartCall(t, 45);
  }
  TestDoor t;
  SocketPair& caller;
  Door& door = t.door;
};

TEST_F(Supervision, NoTimeLeftEndsAtTheFirstKeyWait) {
  // With no minutes left, GetKey ends the door with code 0 even though a key is waiting, and rings
  // the local console once.
  door.caller.timeLimit = 0;
  caller.Send("x");
  EXPECT_EQ(ExitCodeOf([&] { GetKey(door.term); }), 0);
  EXPECT_EQ(caller.Receive(),
            "S\x1b[1;37morry, time's up!  \x1b[0;37mR\x1b[1;37meturning to BBS ...\r\n\a");
  EXPECT_EQ(t.console.bells, 1);
}

TEST_F(Supervision, InactivityAfterFiveWholeMinutes) {
  // At 299 seconds nothing is sent; the 300th second reaches the five-minute limit and ends the
  // door with code 0.
  t.clock.AdvanceSeconds(299);
  CheckSession(door.term);
  EXPECT_EQ(caller.Receive(), "");
  t.clock.AdvanceSeconds(1);
  EXPECT_EQ(ExitCodeOf([&] { CheckSession(door.term); }), 0);
  const std::string sent = caller.Receive();
  EXPECT_NE(sent.find("nactivity "), std::string::npos);
  EXPECT_EQ(sent.substr(sent.size() - 3), "\r\n\a");
}

TEST_F(Supervision, KeyAfterALongOperationIsNotInactivity) {
  // Twenty idle minutes pass with no check made, so the waiting key is taken as input and not
  // treated as inactivity.
  t.clock.AdvanceSeconds(20 * 60);
  caller.Send("xy");
  PressAnyKey(door.term);
  EXPECT_EQ(GetKey(door.term), 'y');
}

TEST_F(Supervision, StatusLineLayout) {
  ShowStatusLine(door.term);
  // " [User] JOHN DOE" plus 20 spaces puts the door name at column 37, and 12 more spaces put
  // "[Time]" at 53 with the minutes at 60.
  const std::string expected = std::string(" [User] JOHN DOE") + std::string(20, ' ') + "BRIM" +
                               std::string(12, ' ') + "[Time] 45" + std::string(3, ' ') +
                               "\xB3 ALT-Z / Help  ";
  EXPECT_EQ(door.term.screen.RowText(25), expected);
  EXPECT_EQ(door.term.screen.At(2, 25).attr, 0x18);   // frame
  EXPECT_EQ(door.term.screen.At(3, 25).attr, 0x1F);   // highlight
  EXPECT_EQ(door.term.screen.At(4, 25).attr, 0x17);   // text
  EXPECT_EQ(door.term.screen.At(37, 25).attr, 0x17);  // door name
  EXPECT_EQ(door.term.screen.At(9, 25).attr, 0x1F);   // user name
  EXPECT_EQ(door.term.screen.At(60, 25).attr, 0x1F);  // minutes
  EXPECT_EQ(door.term.screen.At(80, 25).attr, 0x07);  // column 80 untouched
  // The text window ends at row 23 so that scrolling never overwrites the status row.
  EXPECT_EQ(door.term.screen.WindowBottom(), 23);
  // The status line is drawn only on the local screen, so the caller receives nothing.
  EXPECT_EQ(caller.Receive(), "");
}

// A local session (/Z) has a real name only; the [User] field shows it.
TEST_F(Supervision, StatusLineNamesALocalCallerByRealName) {
  door.caller.userName = "";
  door.caller.realName = "SYSOP";
  ShowStatusLine(door.term);
  EXPECT_EQ(ScreenText(t, 2, 25, 12), "[User] SYSOP");
}

TEST_F(Supervision, StatusLineKeepsCursorAndColour) {
  door.term.screen.SetAttribute(0x1E);
  door.term.screen.GotoXY(12, 7);
  ShowStatusLine(door.term);
  EXPECT_EQ(door.term.screen.Attribute(), 0x1E);
  EXPECT_EQ(door.term.screen.WhereX(), 12);
  EXPECT_EQ(door.term.screen.WhereY(), 7);
}

TEST_F(Supervision, MinutesRefreshWhenTheyChange) {
  ShowStatusLine(door.term);
  door.caller.timeLimit = 100;  // "100" then "99" must not leave a digit behind
  CheckSession(door.term);
  // Reading four cells shows "100 " and then "99  ", proving the shorter number blanks the old
  // third digit.
  EXPECT_EQ(ScreenText(t, 60, 25, 4), "100 ");
  t.clock.AdvanceSeconds(60);
  CheckSession(door.term);
  EXPECT_EQ(ScreenText(t, 60, 25, 4), "99  ");
  EXPECT_EQ(door.term.rt.lastShownMinutes, 99);
}

TEST_F(Supervision, AltZTogglesHelpAndRedrawsTheStatusLine) {
  ShowStatusLine(door.term);
  t.console.PushExtended(scan::kAltZ);
  t.console.PushKeys("a");
  EXPECT_EQ(GetKey(door.term), 'a');
  EXPECT_TRUE(door.term.rt.helpLineShown);
  EXPECT_EQ(door.term.screen.RowText(25),
            std::string("  Alt-C / Chat  \xB3  Alt-H / Hangup  \xB3  Alt-K / Kick  \xB3"
                        "  Alt-Z / return ") +
                std::string(9, ' ') + " ");

  t.clock.AdvanceSeconds(3 * 60);  // the refresh is skipped under the help line
  t.console.PushExtended(scan::kAltZ);
  t.console.PushKeys("b");
  EXPECT_EQ(GetKey(door.term), 'b');
  EXPECT_FALSE(door.term.rt.helpLineShown);
  // The refresh resumes after the help line closes: 45 minus 3 elapsed minutes is 42.
  EXPECT_EQ(ScreenText(t, 53, 25, 10), "[Time] 42 ");
  EXPECT_EQ(caller.Receive(), "");
}

TEST_F(Supervision, AltKThrowsTheCallerOut) {
  t.console.PushExtended(scan::kAltK);
  // Kicking the caller ends the door with code 69, after the message is shown both to the caller
  // and on the local screen.
  EXPECT_EQ(ExitCodeOf([&] { GetKey(door.term); }), 69);
  EXPECT_EQ(caller.Receive(), "\x1b[1;30m% \x1b[0;37mreturning to bbs \x1b[1;30m%\r\n");
  EXPECT_NE(door.term.screen.RowText(1).find("% returning to bbs %"), std::string::npos);
}

TEST_F(Supervision, AltHHangsUp) {
  t.console.PushExtended(scan::kAltH);
  EXPECT_EQ(ExitCodeOf([&] { GetKey(door.term); }), 0);
  EXPECT_TRUE(door.term.rt.hungUp);
  // The line was shut down: the caller sees its end and no modem commands.
  EXPECT_EQ(caller.Receive(), "");
}

TEST(SupervisionLocal, AltHInLocalModeEndsAtOnce) {
  TestDoor t;
  StartCall(t);
  t.console.PushExtended(scan::kAltH);
  // A local call has no line to drop, so hanging up takes less than one second on the test clock.
  const int64_t before = t.clock.ElapsedMs();
  EXPECT_EQ(ExitCodeOf([&] { GetKey(t.door.term); }), 0);
  EXPECT_TRUE(t.door.term.rt.hungUp);
  EXPECT_LT(t.clock.ElapsedMs() - before, 1000);
}

TEST_F(Supervision, OtherAltKeysReachTheCaller) {
  const uint8_t altF1 = 104;
  // An extended key with no sysop meaning is passed on to GetKey as its scan code.
  t.console.PushExtended(altF1);
  EXPECT_EQ(GetKey(door.term), altF1);
}

// The end of the chat stands on its own line, and GetKey gives 0 so that
// the menu waiting for a key draws its prompt again.
TEST_F(Supervision, ChatUntilAltCAgain) {
  t.console.PushExtended(scan::kAltC);
  // The caller sees S, then CR as "\r\n", then backspace erased as "\b \b", then X.
  t.console.PushKeys("S\r\bX");
  t.console.PushExtended(scan::kAltC);
  t.console.PushKeys("z");
  EXPECT_EQ(GetKey(door.term), 0);
  EXPECT_FALSE(door.term.rt.inChat);
  EXPECT_EQ(GetKey(door.term), 'z');
  const std::string sent = caller.Receive();
  // Both sides bright: no "1;" for the sysop's white after the dark grey.
  EXPECT_EQ(sent,
            "\r\n\x1b[1;30m[\x1b[0;36mc\x1b[1;36mhat \x1b[0;36mm\x1b[1;36mode \x1b[0;36mi"
            "\x1b[1;36mnitiated\x1b[30m]\r\n\r\n"
            "\x1b[37mS\r\n\b \bX\r\n"
            "\x1b[30m[\x1b[0;36mc\x1b[1;36mhat \x1b[0;36mm\x1b[1;36mode \x1b[0;36mt"
            "\x1b[1;36merminated\x1b[30m]\r\n\r\n");
}

TEST_F(Supervision, CallerKeysInChatShowInTheCallersColours) {
  // With a one-minute inactivity limit, the chat ends the door after the caller's single key.
  door.runtime.inactivityMinutes = 1;
  // The sysop's yellow attribute is set so the test can show that the caller's key is drawn in the
  // caller's own 0;37 colour instead.
  door.term.screen.SetAttribute(0x0E);
  t.console.PushExtended(scan::kAltC);
  caller.Send("h");
  EXPECT_EQ(ExitCodeOf([&] { GetKey(door.term); }), 0);  // nothing more: inactivity
  const std::string sent = caller.Receive();
  EXPECT_NE(sent.find("\x1b[0;37mh"), std::string::npos);
  EXPECT_TRUE(door.term.rt.inChat);
}

TEST_F(Supervision, CarrierLossEndsWithCode10) {
  caller.CloseCaller();
  // Writing after the line has closed must not stop the door; the next GetKey notices the lost
  // carrier and exits with code 10.
  Print(door.term, "|03written to nobody");  // must not kill the door
  EXPECT_EQ(ExitCodeOf([&] { GetKey(door.term); }), 10);
  EXPECT_NE(t.console.messages.find("carrier dropped, returning to bbs ..."), std::string::npos);
  bool shown = false;
  for (int row = 1; row <= 25; ++row)
    shown |= door.term.screen.RowText(row).find("carrier dropped") != std::string::npos;
  EXPECT_TRUE(shown);
}

}  // namespace
}  // namespace brim::test
