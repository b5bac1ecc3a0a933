/*
 * Tests the area selection menu. The paging arithmetic is tested first on its own. Then whole menu
 * runs push keys to the console, drive AreaSelectionMenu over areas made by MenuTest, and read the
 * result back from the caller's 200 selection slots and the screen rows. A typed list of numbers
 * selects each area not yet held and deselects each one held. D deselects all, P and Enter page
 * down, U pages up, and Q quits.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "area_menus_fixture.h"
#include "bbs/area_menus.h"

namespace brim::test {
namespace {

// The first page shows areas 1 to min(count, 20), and later pages step by 22; for 100 areas, 45-64
// goes on to 67-86 and back to 23-42.
TEST(AreaPaging, PagesMoveBy22AndStartAgainAtTheEnd) {
  EXPECT_EQ(FirstSelectionPage(10), (AreaPage{1, 10}));
  EXPECT_EQ(FirstSelectionPage(19), (AreaPage{1, 19}));
  EXPECT_EQ(FirstSelectionPage(20), (AreaPage{1, 20}));
  EXPECT_EQ(FirstSelectionPage(0), (AreaPage{1, 0}));
  EXPECT_EQ(FirstResetPage(19), (AreaPage{1, 19}));
  // With 20 areas, a reset page runs to 22, and rows 21 and 22 stay empty.
  EXPECT_EQ(FirstResetPage(20), (AreaPage{1, 22}));  // 21 and 22 show nothing

  const struct {
    int count;
    AreaPage from, next, previous;
  } cases[] = {
      {10, {1, 10}, {1, 10}, {1, 10}},
      {40, {1, 20}, {1, 40}, {1, 22}},
      {42, {1, 20}, {1, 42}, {1, 22}},  // reaching the end exactly starts again
      {50, {1, 20}, {23, 42}, {1, 22}},
      {50, {23, 42}, {1, 50}, {1, 20}},
      {50, {1, 50}, {1, 50}, {1, 22}},
      {100, {45, 64}, {67, 86}, {23, 42}},
      {0, {1, 0}, {1, 0}, {1, 0}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(NextAreaPage(c.from, c.count), c.next) << c.count << " " << c.from.first;
    EXPECT_EQ(PreviousAreaPage(c.from, c.count), c.previous) << c.count << " " << c.from.first;
  }
}

class AreaSelection : public MenuTest {
 protected:
  // Every key string must end in Q, or in D then Q, for the menu to return.
  void Run(const std::string& keys) {
    t.console.PushKeys(keys);
    AreaSelectionMenu(t.door.term, Rules(), t.door.open, t.door.user);
  }
  // The area number at the start of a page row; 0 for a row that is none.
  int AreaOnRow(int row) const { return std::atoi(Row(row).substr(3, 4).c_str()); }
};

// Area 2 needs Sysop and is not listed. Descriptions are upper-cased and cut to 35 columns, and
// the byte 0xFB at column 45 marks areas held in a slot (3 and 4). The division marker shows
// nothing, and the first empty row keeps attribute 0x0F.
TEST_F(AreaSelection, PageListsUsableAreasWithTheirMarks) {
  std::vector<sample::SampleArea> areas;
  for (int n = 1; n <= 4; ++n) areas.push_back(NewArea(n, false, n == 2 ? "Sysop" : "Normal"));
  areas[2].description = "A description longer than thirty-five columns";
  areas.push_back(sample::DivisionMarker("Echoes", true));
  LoadSampleAreas(t, areas);
  t.door.user.areas[0] = 4;
  t.door.user.areas[5] = 3;

  ShowAreaPage(t.door.term, Rules(), t.door.open, t.door.user, 1, 7);  // beyond the table is nothing
  const auto line = [](std::string s) { return s + std::string(80 - s.size(), ' '); };
  EXPECT_EQ(Row(1), line("   1   AREA 1"));
  EXPECT_EQ(Row(2), line("   3   A DESCRIPTION LONGER THAN THIRTY-FI   \xFB"));
  EXPECT_EQ(Row(3), line("   4   AREA 4" + std::string(32, ' ') + "\xFB"));
  EXPECT_EQ(Row(4), line(""));
  EXPECT_EQ(t.door.term.screen.At(4, 1).attr, 0x0F);
}

// 3, 5 and 7 fill slots 0-2; typing 5 again frees slot 1, and 9 then takes that slot.
TEST_F(AreaSelection, NumbersSelectDeselectAndRefillFreedSlots) {
  MakeAreas(10);
  Run("3,5,7\r" "5\r" "9\rQ");
  EXPECT_EQ(Slots(), (std::vector<int>{3, 9, 7, 0}));
}

// The page after a typed list says what it changed.
TEST_F(AreaSelection, ATypedListIsConfirmed) {
  MakeAreas(10);
  const struct {
    const char* keys;
    const char* note;
  } cases[] = {{"3,5\r" "5,7\rQ", "Selected: 7. Deselected: 5."},
               {"11\rQ", "No area changed."},
               {"d", "Every area deselected."}};
  for (const auto& c : cases) {
    // After D the menu still needs a Q to return, so one is appended.
    Run(std::string(c.keys) + (c.keys[0] == 'd' ? "q" : ""));
    std::string screen;
    for (int row = 1; row <= 23; ++row) screen += Row(row);
    EXPECT_NE(screen.find(c.note), std::string::npos) << c.keys;
  }
}

// Empty, zero, out-of-range, non-numeric and negative items are skipped, as is "4 " with its
// trailing blank; only 12 is taken.
TEST_F(AreaSelection, ItemsThatAreNoAreaAreIgnored) {
  MakeAreas(40);
  Run("12,,0,41,x,-3,4 \rQ");
  EXPECT_EQ(Slots(), (std::vector<int>{12, 0, 0, 0}));

  // A full field takes no more: the "0" of a last item "40" is refused.
  t.door.user.areas.fill(0);
  // The field holds 71 characters ("1,2", 66 commas, ",4"), so the last item is read as 4.
  Run("1,2" + std::string(66, ',') + ",40\rQ");
  EXPECT_EQ(Slots(), (std::vector<int>{1, 2, 4, 0}));
}

// The search stops at the first free slot (index 1) before it reaches the 7 in index 2, so 7 is
// added a second time instead of deselected.
TEST_F(AreaSelection, TheWalkStopsAtTheFirstFreeSlot) {
  MakeAreas(10);
  t.door.user.areas[0] = 3;
  t.door.user.areas[2] = 7;
  Run("7\rQ");
  EXPECT_EQ(Slots(), (std::vector<int>{3, 7, 7, 0}));
}

// Slots 0-198 hold 1 and slot 199 holds 2.
TEST_F(AreaSelection, AFullSelectionTakesNoMore) {
  MakeAreas(10);
  t.door.user.areas.fill(1);
  t.door.user.areas[199] = 2;
  Run("3\r2\rQ");  // 3 finds no slot; 2 is deselected from the last one
  EXPECT_EQ(t.door.user.areas[199], 0);
  EXPECT_EQ(std::count(t.door.user.areas.begin(), t.door.user.areas.end(), 1), 199);
}

// The unknown key x does nothing, and D clears all 200 slots, index 150 included.
TEST_F(AreaSelection, DeselectAllAndQuit) {
  MakeAreas(10);
  t.door.user.areas[0] = 3;
  t.door.user.areas[150] = 7;
  Run("xdq");
  EXPECT_EQ(std::count(t.door.user.areas.begin(), t.door.user.areas.end(), 0), 200);
}

// Area 4 needs Sysop, so typing it changes nothing and it never appears on the first page.
TEST_F(AreaSelection, AnAreaTheCallerMayNotUseCannotBeSelected) {
  std::vector<sample::SampleArea> areas;
  for (int n = 1; n <= 5; ++n) areas.push_back(NewArea(n, false, n == 4 ? "Sysop" : "Normal"));
  LoadSampleAreas(t, areas);
  Run("4,5\rQ");
  EXPECT_EQ(Slots(), (std::vector<int>{5, 0, 0, 0}));
  for (int row = 1; row <= 4; ++row) EXPECT_NE(AreaOnRow(row), 4) << row;
}

// For example, 50 areas with Enter show 23-42, while U from the first page shows 1-22.
TEST_F(AreaSelection, PagingOverTheTable) {
  const struct {
    int count;
    std::string keys;
    int firstShown, lastShown;
  } cases[] = {
      {10, "\rQ", 1, 10},
      {50, "Q", 1, 20},
      {50, "\rQ", 23, 42},
      {50, "pQ", 23, 42},
      {50, "\rUQ", 1, 20},
      {50, "uQ", 1, 22},
  };
  for (const auto& c : cases) {
    MakeAreas(c.count);
    Run(c.keys);
    const int rows = c.lastShown - c.firstShown + 1;
    EXPECT_EQ(AreaOnRow(1), c.firstShown) << c.count << " " << c.keys;
    EXPECT_EQ(AreaOnRow(rows), c.lastShown) << c.count << " " << c.keys;
    // The two prompt rows follow the last listed row directly.
    EXPECT_EQ(Row(rows + 1).substr(0, 42), "   Enter Area numbers, seperated by COMMAS")
        << c.count << " " << c.keys;
    EXPECT_EQ(Row(rows + 2).substr(0, 41), "or [P]ageDown [U]p [D]eselect All [Q]uit ");
  }
}

}  // namespace
}  // namespace brim::test
