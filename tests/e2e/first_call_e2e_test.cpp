// A first call over a socket, screen by screen: what a new caller runs into
// is reached and left as it should be. One lean scenario per screen.
#include <gtest/gtest.h>

#include <string>

#include "e2e_support.h"
#include "sample_board.h"

namespace brim::test {
namespace {

// T is kept in brimuser.dat: the next call starts in QWK mode. Remote
// callers read their minutes on the main menu.
TEST(FirstCall, TheFormatToggleSurvivesASecondCall) {
  SampleBoard board;
  {
    RemoteCall call(board.dir, board.Path());
    ASSERT_TRUE(call.Expect("Minutes left for this call: ")) << call.Seen();
    ASSERT_TRUE(call.Expect("Brim Command: "));
    call.Send("T");
    ASSERT_TRUE(call.Expect("QWK Command: "));
    call.Send("Q");
    EXPECT_EQ(call.ExitCode(), 0) << board.dir.Read("stderr");
  }
  const std::string record = board.dir.Read("brimuser.dat");
  ASSERT_EQ(record.size(), 500u);
  EXPECT_EQ(record[489], 1);  // the packet format byte
  RemoteCall again(board.dir, board.Path());
  ASSERT_TRUE(again.Expect("QWK Command: ")) << again.Seen();
  EXPECT_EQ(again.Seen().find("status line"), std::string::npos);
  again.Send("Q");
  EXPECT_EQ(again.ExitCode(), 0);
}

// Without rar the archiver picker leaves Rar out and says so for R; both
// pickers mark the current choice and keep it on Enter or Q.
TEST(FirstCall, PickersOfferWhatWorksAndKeepTheCurrentChoice) {
  if (Installed({"rar"})) GTEST_SKIP() << "rar is installed";
  SampleBoard board;
  RemoteCall call(board.dir, board.Path());
  ASSERT_TRUE(call.Expect("Brim Command: ")) << call.Seen();
  call.Send("C");
  ASSERT_TRUE(call.Expect("Configure Command: "));
  call.Send("P");
  ASSERT_TRUE(call.Expect("[Z] Zip (current)")) << call.Seen();
  ASSERT_TRUE(call.Expect("Enter, ESC or Q keeps the current choice."));
  call.Send("R");
  ASSERT_TRUE(call.Expect("Rar is not available on this BBS.")) << call.Seen();
  call.Send("\r");
  ASSERT_TRUE(call.Expect("Configure Command: "));
  call.Send("S");
  ASSERT_TRUE(call.Expect("[Z]  ZModem (current)")) << call.Seen();
  call.Send("q");
  ASSERT_TRUE(call.Expect("Configure Command: "));
  call.Send("Q");
  ASSERT_TRUE(call.Expect("Brim Command: "));
  call.Send("Q");
  EXPECT_EQ(call.ExitCode(), 0) << board.dir.Read("stderr");
  EXPECT_EQ(call.Seen().find("[R] Rar"), std::string::npos);
  const std::string record = board.dir.Read("brimuser.dat");
  ASSERT_EQ(record.size(), 500u);
  EXPECT_EQ(record.substr(488, 8), std::string(8, '\0'));  // Zip and Zmodem kept
}

// The information screen waits for a key after its last page.
TEST(FirstCall, TheInformationScreenWaitsAfterItsLastPage) {
  SampleBoard board;
  RemoteCall call(board.dir, board.Path());
  ASSERT_TRUE(call.Expect("Brim Command: ")) << call.Seen();
  call.Send("I");
  ASSERT_TRUE(call.Expect("ore [Y/n]?")) << call.Seen();
  call.Send("\r");  // the More prompt of the first page
  ASSERT_TRUE(call.Expect("every packet: C, then O.")) << call.Seen();
  ASSERT_TRUE(call.Expect("aused"));
  EXPECT_FALSE(call.Expect("Brim Command: ", std::chrono::milliseconds(500)));
  call.Send(" ");
  ASSERT_TRUE(call.Expect("Brim Command: "));
  call.Send("Q");
  EXPECT_EQ(call.ExitCode(), 0);
}

// S lists the areas and answers a number that is no area.
TEST(FirstCall, SListsTheAreasAndAnswersANumberThatIsNoArea) {
  SampleBoard board;
  RemoteCall call(board.dir, board.Path());
  ASSERT_TRUE(call.Expect("Brim Command: ")) << call.Seen();
  call.Send("S");
  ASSERT_TRUE(call.Expect("1   LOCAL CHAT")) << call.Seen();
  ASSERT_TRUE(call.Expect("Download which base # ? "));
  call.Send("99\r");
  ASSERT_TRUE(call.Expect("There is no area 99 for you to download.")) << call.Seen();
  ASSERT_TRUE(call.Expect("Press any key..."));
  call.Send(" ");
  ASSERT_TRUE(call.Expect("Brim Command: "));
  call.Send("Q");
  EXPECT_EQ(call.ExitCode(), 0);
}

}  // namespace
}  // namespace brim::test
