/*
 * Tests the new-mail summary shown before packing. For the selected areas, or for one area by
 * number, it lists the highest, lastread and unread counts, and pulls a pointer above the highest
 * back down. It marks ValidBases for areas with mail and totals them against the package size.
 * With nothing to pack, it shows a notice, waits for a key and returns false.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "area_menus_fixture.h"
#include "bbs/area_menus.h"

namespace brim::test {
namespace {

class NewMail : public MenuTest {
 protected:
  // Areas 1-6: 1 has 5 messages read to 2; 2 a pointer beyond its highest
  // (4); 3 a pointer at its highest; 4 no messages; 5 mail the caller may
  // not read; 6 messages 4 and 5 only, nothing read.
  void SetUp() override {
    std::vector<sample::SampleArea> areas;
    for (int n = 1; n <= 6; ++n) areas.push_back(NewArea(n, false, n == 5 ? "Sysop" : "Normal"));
    LoadSampleAreas(t, areas);
    Post(areas[0], 5);
    Post(areas[1], 4);
    Post(areas[2], 2);
    Post(areas[4], 3);
    Post(areas[5], 5, {1, 2, 3});
    SetLastRead(1, 2);
    SetLastRead(2, 9);
    SetLastRead(3, 2);
    PrepareValidBases(t.door.download.ValidBases, AreaCount(t.door.areas));
  }
  bool Summary(bool allSelected, int area) {
    return NewMailSummary(t.door.term, Rules(), t.door.open, t.door.user, t.door.download.ValidBases,
                          t.door.session.maxMessages, allSelected, area);
  }
  // rfind(start, 0) == 0 tests for a prefix; 0 means no row starts with the text.
  int RowOf(const std::string& start) const {
    for (int row = 1; row <= 25; ++row)
      if (Row(row).rfind(start, 0) == 0) return row;
    return 0;
  }
  std::string TrimmedRow(int row) const {
    std::string s = Row(row);
    // For a row of spaces, find_last_not_of gives npos and npos + 1 wraps to 0, so the result is
    // empty.
    return s.substr(0, s.find_last_not_of(' ') + 1);
  }
};

TEST_F(NewMail, CountsMarksAndPullsBackEverySelectedArea) {
  t.door.user.areas = {};
  const int selected[] = {3, 0, 6, 5, 2, 4, 1, 99};
  // The slots hold areas 3, none, 6, 5, 2, 4, 1 and 99. Only 6 and 1 have unread mail, so they are
  // listed in that order.
  for (size_t i = 0; i < std::size(selected); ++i)
    t.door.user.areas[i] = static_cast<int16_t>(selected[i]);
  t.door.download.ValidBases.assign(7, 1);
  t.door.session.maxMessages = 6;

  EXPECT_TRUE(Summary(true, 0));

  // Entry 0 keeps its 1. An area's entry is cleared unless the area has mail to pack.
  EXPECT_EQ(t.door.download.ValidBases, (std::vector<uint8_t>{1, 1, 0, 0, 0, 0, 1}));
  EXPECT_EQ(LastRead(2), 4);  // pulled back
  EXPECT_EQ(LastRead(3), 2);
  EXPECT_EQ(LastRead(5), 0);

  EXPECT_EQ(Row(1).substr(0, 70),
            "     Base               Highest          LastRead             UnRead  ");
  EXPECT_EQ(Row(2).substr(0, 71), std::string(70, '_') + " ");
  // Area 6 has 5 as its highest, nothing read and 2 messages: 2 unread.
  EXPECT_EQ(TrimmedRow(4), "  6. AREA6                5                   0                 2");
  EXPECT_EQ(TrimmedRow(5), "  1. AREA1                5                   2                 3");
  EXPECT_EQ(Row(6), std::string(70, '_') + std::string(10, ' '));
  // The total is 2 + 3; the package size of 6 exceeds it, so all 5 messages come.
  EXPECT_EQ(TrimmedRow(9), "Total messages: 5");
  EXPECT_EQ(TrimmedRow(10), "Package Size set to : 6");
  EXPECT_EQ(TrimmedRow(11), "You will receive 5 messages");
  EXPECT_EQ(TrimmedRow(12), "");
  EXPECT_EQ(t.door.term.screen.At(1, 9).attr, 0x0B);
}

// Area 1 has 3 unread but the package holds 2, so an extra line asks the caller to raise the
// maximum.
TEST_F(NewMail, ASmallPackageSaysSo) {
  t.door.user.areas[0] = 1;
  t.door.session.maxMessages = 2;
  EXPECT_TRUE(Summary(true, 0));
  const int row = RowOf("You will receive");
  ASSERT_NE(row, 0);
  EXPECT_EQ(TrimmedRow(row), "You will receive 2 messages");
  EXPECT_EQ(TrimmedRow(row + 1), "Reset Maximum messages to get all the messages.");
}

TEST_F(NewMail, OneAreaByNumber) {
  EXPECT_TRUE(Summary(false, 1));
  EXPECT_EQ(TrimmedRow(4), "   1.AREA1                5                   2                 3");
  EXPECT_EQ(t.door.download.ValidBases, (std::vector<uint8_t>{0, 1, 0, 0, 0, 0, 0}));
}

TEST_F(NewMail, NothingToPackWaitsForAKey) {
  // Areas 2, 3 and 4 have nothing unread, 5 is Sysop-only, and the whole selection yields nothing.
  // Each case consumes exactly its one key.
  const struct {
    bool all;
    int area;
  } cases[] = {{false, 2}, {false, 3}, {false, 4}, {false, 5}, {true, 0}};
  for (const auto& c : cases) {
    t.console.PushKeys("x");
    EXPECT_FALSE(Summary(c.all, c.area)) << c.area;
    EXPECT_FALSE(t.console.KeyPressed()) << c.area;
    const int row = RowOf("No Messages to pack");
    EXPECT_EQ(row, 8) << c.area;
    EXPECT_EQ(TrimmedRow(row + 1), "Press any key...");
    EXPECT_EQ(t.door.term.screen.At(1, row).attr, 0x0C);
  }
  // Area 2's pointer was pulled back from 9 even though nothing was packed.
  EXPECT_EQ(LastRead(2), 4);
}

TEST_F(NewMail, ValidBasesGrowsToTheTable) {
  t.door.download.ValidBases.clear();
  EXPECT_TRUE(Summary(false, 6));
  // The cleared vector grows to one entry per area number up to 6, so 7 entries.
  EXPECT_EQ(t.door.download.ValidBases, (std::vector<uint8_t>{0, 0, 0, 0, 0, 0, 1}));
}

}  // namespace
}  // namespace brim::test
