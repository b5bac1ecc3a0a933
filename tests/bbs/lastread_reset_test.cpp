/*
 * Tests the lastread reset menu. An area number opens a dialog that shows the pointer and the
 * highest message and asks for a message; Enter alone sets the highest and Q quits. D walks the
 * caller's selected areas. Squish answers count existing messages, while Fido answers are file
 * numbers. All keys are queued first, and an empty queue afterward proves the menu read exactly
 * those keys.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "area_menus_fixture.h"
#include "bbs/area_menus.h"

namespace brim::test {
namespace {

class LastReadReset : public MenuTest {
 protected:
  void Run(const std::string& keys) {
    t.console.PushKeys(keys);
    LastReadResetMenu(t.door.term, Rules(), t.door.open, t.door.user);
  }
};

TEST_F(LastReadReset, SquishAnswersCountMessagesNotNumbers) {
  // Messages 2, 3 and 4: the first one was deleted.
  sample::SampleArea a = NewArea(1);
  LoadSampleAreas(t, {a});
  Post(a, 4, {1});
  // With messages 2, 3 and 4, answer 2 means the second one, number 3. Enter alone gives 4, and 0,
  // 4, x or -1 leave the 77 in place.
  const struct {
    std::string answer;
    int32_t lastRead;
    bool quits;
  } cases[] = {
      {"2", 3, false},   {"", 4, false},  {"1", 2, false},  {"3", 4, false},
      {"4", 77, false},  {"0", 77, false}, {"x", 77, false}, {"-1", 77, false},
      {"q", 77, true},   {"2Q", 77, true},
  };
  for (const auto& c : cases) {
    SetLastRead(1, 77);
    // Area 1, then the answer, then a space for the confirmation and Q to leave the menu. A
    // quitting answer is followed by nothing.
    Run("1\r" + c.answer + "\r" + (c.quits ? "" : " Q"));  // a key after the confirmation
    EXPECT_EQ(LastRead(1), c.lastRead) << c.answer;
    EXPECT_FALSE(t.console.KeyPressed()) << c.answer;
  }
}

TEST_F(LastReadReset, FidoAnswersAreFileNumbers) {
  // Files 2, 5 and 6 (new messages are numbered from 2).
  sample::SampleArea a = NewArea(1, true);
  LoadSampleAreas(t, {a});
  Post(a, 5, {3, 4});
  // Answer 3 names no file and changes nothing. Answer 2 names a file and is kept, and Enter alone
  // gives the highest, 6.
  const struct {
    std::string answer;
    int32_t lastRead;
  } cases[] = {{"3", 77}, {"2", 2}, {"", 6}, {"5", 77}};
  for (const auto& c : cases) {
    SetLastRead(1, 77);
    Run("1\r" + c.answer + "\r Q");
    EXPECT_EQ(LastRead(1), c.lastRead) << c.answer;
  }
}

TEST_F(LastReadReset, DialogNamesTheArea) {
  sample::SampleArea a = NewArea(1);
  LoadSampleAreas(t, {a});
  Post(a, 2);
  ASSERT_TRUE(OpenArea(t.door.store, t.door.debug, t.door.areas, 1, t.door.open));
  SetLastRead(1, 1);
  // The current pointer is shown, and the reset confirmed.
  t.console.PushKeys("\r ");
  // With pointer 1 and highest 2, Enter sets 2. The answer 5 then leaves the pointer at 2, and q
  // makes the dialog return false.
  EXPECT_TRUE(ResetDialog(t.door.term, t.door.areas, t.door.lastUser, t.door.open));
  EXPECT_EQ(Row(5).substr(5, 44), "Your lastread pointer: 1 (highest message 2)");
  EXPECT_EQ(Row(11).substr(5, 26), "Lastread pointer set to 2.");
  t.console.PushKeys("5\r ");
  EXPECT_TRUE(ResetDialog(t.door.term, t.door.areas, t.door.lastUser, t.door.open));
  EXPECT_EQ(Row(11).substr(5, 28), "Lastread pointer stays at 2.");
  t.console.PushKeys("q\r");
  EXPECT_FALSE(ResetDialog(t.door.term, t.door.areas, t.door.lastUser, t.door.open));
  EXPECT_EQ(Row(7).substr(0, 22), "     2 messages on Are");
  EXPECT_EQ(Row(8).substr(5, 44), "Press ENTER alone to Reset to Highest Number");
  EXPECT_EQ(Row(9).substr(5, 24), "Which Number (Q=Quit): q");
}

TEST_F(LastReadReset, AnEmptyAreaResetsToItsHighestNumber) {
  sample::SampleArea a = NewArea(1);
  LoadSampleAreas(t, {a});
  Post(a, 3, {1, 2, 3});  // no messages, highest number 3
  SetLastRead(1, 1);
  // The answer 2 is ignored: with no messages, the pointer still goes to the highest number.
  Run("1\r2\r Q");
  EXPECT_EQ(LastRead(1), 3);
}

TEST_F(LastReadReset, AChosenAreaJoinsTheSelection) {
  std::vector<sample::SampleArea> areas;
  for (int n = 1; n <= 3; ++n) areas.push_back(NewArea(n));
  LoadSampleAreas(t, areas);
  Post(areas[2], 2);
  t.door.user.areas[0] = 1;
  Run("3\r\r Q");  // area 3, then Enter in its dialog
  // Area 3 fills the first free slot after area 1.
  EXPECT_EQ(Slots(), (std::vector<int>{1, 3, 0, 0}));
  EXPECT_EQ(LastRead(3), 2);
  Run("1\r\r Q");  // already selected
  EXPECT_EQ(Slots(), (std::vector<int>{1, 3, 0, 0}));
}

TEST_F(LastReadReset, ResetAllWalksTheSelectionUntilQ) {
  std::vector<sample::SampleArea> areas;
  for (int n = 1; n <= 4; ++n) areas.push_back(NewArea(n, false, n == 3 ? "Sysop" : "Normal"));
  LoadSampleAreas(t, areas);
  for (const auto& a : areas) Post(a, 3);
  t.door.user.areas = {};
  t.door.user.areas[1] = 2;
  t.door.user.areas[4] = 3;  // not for this caller: no dialog
  t.door.user.areas[7] = 1;
  t.door.user.areas[9] = 4;
  t.door.user.areas[10] = 99;  // no longer in the table
  for (int n = 1; n <= 4; ++n) SetLastRead(n, 0);

  // d starts the walk with no Enter, and the slots give areas 2, 3, 1, 4 and 99 in that order.
  // Enter answers area 2, 1 and Enter answer area 1, and Enter answers area 4, each followed by a
  // space for the confirmation.
  Run("d\r 1\r \r ");  // area 2 to its highest, area 1 to message 1, area 4
  EXPECT_EQ(LastRead(2), 3);
  EXPECT_EQ(LastRead(1), 1);
  EXPECT_EQ(LastRead(4), 3);
  EXPECT_EQ(LastRead(3), 0);
  EXPECT_FALSE(t.console.KeyPressed());
}

TEST_F(LastReadReset, QuitInTheFirstDialogEndsResetAll) {
  std::vector<sample::SampleArea> areas;
  for (int n = 1; n <= 2; ++n) areas.push_back(NewArea(n));
  LoadSampleAreas(t, areas);
  for (const auto& a : areas) Post(a, 3);
  t.door.user.areas[0] = 2;
  t.door.user.areas[1] = 1;
  // q in area 2's dialog ends the walk before area 1 is reached.
  Run("Dq\r");
  EXPECT_EQ(LastRead(2), 0);
  EXPECT_EQ(LastRead(1), 0);
  EXPECT_FALSE(t.console.KeyPressed());
}

TEST_F(LastReadReset, NumbersThatAreNoUsableAreaOpenNoDialog) {
  std::vector<sample::SampleArea> areas;
  for (int n = 1; n <= 20; ++n) areas.push_back(NewArea(n, false, n == 2 ? "Sysop" : "Normal"));
  LoadSampleAreas(t, areas);
  Post(areas[1], 3);
  // Area 2 is Sysop-only, 21 and 9999 lie beyond the 20 areas, and 1x is not a number. Enter on
  // nothing and then Q leave the menu.
  Run("2\r" "21\r" "9999\r" "1x\r" "\rQ");
  EXPECT_EQ(LastRead(2), 0);
  EXPECT_EQ(Slots(), (std::vector<int>{0, 0, 0, 0}));
  EXPECT_FALSE(t.console.KeyPressed());
}

}  // namespace
}  // namespace brim::test
