/*
 * Tests how an offline reader's area changes are applied to the caller's selection. OfflineConfig
 * is built from CallerAreas and the sysop's noconfig switch. Apply takes single AreaChange items
 * or whole files: either lists of changes, or lists of area tags that replace the selection. It
 * records one line per outcome, which Reported returns and Show displays later; refusals also go
 * to the log. The selection is door.user.areas, a fixed array of area numbers ended by zeros.
 */
#include "packet/offline_config.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "session/packet_contexts.h"
#include "support/reply_bbs.h"

namespace brim::test {
namespace {

using sample::attr::kPublic;
using sample::attr::kRealNames;
using Kind = AreaChange::Kind;

// Areas 1 ONE, 2 TWO (two messages), 3 STAFF (sysop class only), 4 a
// division, 5 FIVE; the caller has selected 1 and 2.
class OfflineConfigTest : public ReplyBbs {
 protected:
  // Areas are numbered in the order they are made, so the division takes number 4 and counts as no
  // area. STAFF is limited to the sysop class.
  void SetUp() override {
    Area("ONE", kPublic | kRealNames);
    AddArea("TWO", kPublic | kRealNames, {Msg{}, Msg{}});
    Area("STAFF", kPublic | kRealNames, "Sysop");
    AddDivision();
    Area("FIVE", kPublic | kRealNames);
    Ready();
    door.config.noconfig = false;
    door.user.areas.fill(0);
    door.user.areas[0] = 1;
    door.user.areas[1] = 2;
    caller.emplace(CallerAreasOf(door));
    config.emplace(*caller, door.config.noconfig);
  }
  // Reads the selection back, dropping the trailing zero slots that mark unused entries.
  std::vector<int> Selected() {
    std::vector<int> out;
    for (int16_t n : door.user.areas) out.push_back(n);
    while (!out.empty() && out.back() == 0) out.pop_back();
    return out;
  }
  // Builds a selection file that replaces the areas with the given tags.
  AreaSelectionFile Wish(std::vector<std::string> tags) {
    AreaSelectionFile f;
    f.changesAreas = true;
    f.tags = std::move(tags);
    return f;
  }

  std::optional<CallerAreas> caller;
  std::optional<OfflineConfig> config;
};

// Adding an area that is already selected, or dropping one that is not, leaves no line at all.
// After 1 is dropped, later entries move up and a new add goes at the end, giving 2, 5, 1. Reset
// sets the last-read mark to the area's highest message, which is 2 here.
TEST_F(OfflineConfigTest, ChangesByNumberFollowTheAccessRules) {
  const std::vector<AreaChange> changes = {
      {Kind::Add, 5},  {Kind::Add, 3}, {Kind::Add, 4},  {Kind::Add, 99}, {Kind::Add, 1},
      {Kind::Drop, 1}, {Kind::Drop, 3}, {Kind::Add, 1}, {Kind::Reset, 2}, {Kind::Reset, 3}};
  for (const AreaChange& c : changes) config->Apply(c);
  EXPECT_EQ(Selected(), (std::vector<int>{2, 5, 1}));  // no gap where 1 was
  EXPECT_EQ(LastRead(2), 2u);
  EXPECT_EQ(config->Reported(), (std::vector<std::string>{
                                   "Area 5 (FIVE) added to your areas",
                                   "Area 3 (STAFF) not added: you may not use it",
                                   "Area 4 not changed: there is no such area",
                                   "Area 99 not changed: there is no such area",
                                   "Area 1 (ONE) dropped from your areas",
                                   "Area 1 (ONE) added to your areas",
                                   "Area 2 (TWO) reset to its highest message",
                                   "Area 3 (STAFF) not reset: you may not use it",
                               }));
  EXPECT_FALSE(Shown("Area 5 (FIVE) added to your areas"));  // kept for the summary
  config->Show();
  EXPECT_TRUE(Shown("Area 5 (FIVE) added to your areas"));
  EXPECT_TRUE(Logged("Offline config: Area 3 (STAFF) not added: you may not use it"));
  // No message base is left open after the resets.
  EXPECT_FALSE(door.open.currentBase);
}

TEST_F(OfflineConfigTest, AFullSelectionTakesNoMore) {
  // Every slot is filled, so even an area that is not yet selected has nowhere to go.
  for (size_t i = 0; i < door.user.areas.size(); ++i) door.user.areas[i] = 1;
  config->Apply(AreaChange{Kind::Add, 5});
  EXPECT_EQ(config->Reported(),
            std::vector<std::string>{"Area 5 (FIVE) not added: no room for more areas"});
}

TEST_F(OfflineConfigTest, AListOfTagsBecomesTheSelection) {
  door.user.areas[2] = 3;  // forbidden areas never stay selected this way
  // Tags match without regard to case or surrounding spaces, and a repeated area counts once.
  // Refusals are reported first, then drops, then adds. Areas that are both selected and wished
  // keep their place, and a selected area the caller may not use is dropped.
  config->Apply(Wish({"five", "STAFF", "NOSUCH", "two", " FIVE "}), "BRIMTEST.OLC");
  EXPECT_EQ(Selected(), (std::vector<int>{2, 5}));  // kept areas keep their places
  EXPECT_EQ(config->Reported(), (std::vector<std::string>{
                                   "Area 3 (STAFF) not added: you may not use it",
                                   "Area NOSUCH not added: there is no such area",
                                   "Area 1 (ONE) dropped from your areas",
                                   "Area 3 (STAFF) dropped from your areas",
                                   "Area 5 (FIVE) added to your areas",
                               }));
  // An empty tag list clears the whole selection.
  config->Apply(Wish({}), "BRIMTEST.OLC");
  EXPECT_TRUE(Selected().empty());
}

TEST_F(OfflineConfigTest, DamagedFilesAndFilesWithoutAreaChangesChangeNothing) {
  AreaChangeFile damaged;
  damaged.damaged = true;
  damaged.problem = "line 2 is no area change";
  damaged.changes = {{Kind::Add, 5}};
  // A file marked damaged changes nothing, even though it carries a valid change, and is reported
  // with its own problem text. A file without area changes says nothing at all.
  config->Apply(damaged, "TODOOR.EXT");
  AreaSelectionFile badList = Wish({"FIVE"});
  badList.damaged = true;
  badList.problem = "600 bytes";
  config->Apply(badList, "BRIMTEST.PDQ");
  AreaSelectionFile noChanges;
  config->Apply(noChanges, "BRIMTEST.PDQ");
  EXPECT_EQ(Selected(), (std::vector<int>{1, 2}));
  EXPECT_EQ(config->Reported(),
            (std::vector<std::string>{
                "TODOOR.EXT is damaged (line 2 is no area change): no area changed",
                "BRIMTEST.PDQ is damaged (600 bytes): no area changed"}));
}

TEST_F(OfflineConfigTest, WithNoconfigNothingChangesAndTheCallerIsToldOnce) {
  // Rebuilt with noconfig on: the three attempts below change nothing and produce one notice.
  config.emplace(*caller, true);  // the sysop's noconfig
  config->Apply(AreaChange{Kind::Add, 5});
  config->Apply(AreaChange{Kind::Reset, 2});
  config->Apply(Wish({}), "BRIMTEST.OLC");
  EXPECT_EQ(Selected(), (std::vector<int>{1, 2}));
  EXPECT_EQ(LastRead(2), 0u);
  EXPECT_EQ(config->Reported(),
            std::vector<std::string>{"Offline configuration is turned off on this BBS."});
}

}  // namespace
}  // namespace brim::test
