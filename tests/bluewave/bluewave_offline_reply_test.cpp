// The Blue Wave reader's area list in a reply packet: the ".olc", or the
// ".pdq" when there is no ".olc", makes the caller's selection, as
// MultiMail writes them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bluewave/bluewave_reply.h"
#include "support/bluewave_reply_file.h"
#include "support/reply_bbs.h"

namespace brim::test {
namespace {

using sample::attr::kPublic;
using sample::attr::kRealNames;

// Areas 1 ONE, 2 TWO, 3 STAFF (sysop class only), 4 FOUR; the caller has
// selected 1 and 2.
class BlueWaveOfflineReplyTest : public ReplyBbs {
 protected:
  void SetUp() override {
    Area("ONE", kPublic | kRealNames);
    Area("TWO", kPublic | kRealNames);
    Area("STAFF", kPublic | kRealNames, "Sysop");
    Area("FOUR", kPublic | kRealNames);
    Ready();
    door.config.noconfig = false;
    door.user.areas.fill(0);
    door.user.areas[0] = 1;
    door.user.areas[1] = 2;
  }
  // A packet of a .upl without replies (area changes alone) and `files`.
  void Import(const std::vector<std::pair<std::string, std::string>>& files) {
    t.dir.Write("work/BRIMTEST.NEW", "packet");
    t.dir.Write("work/BRIMTEST.UPL", UplFile({}));
    for (const auto& [name, bytes] : files) t.dir.Write("work/" + name, bytes);
    t.console.PushKeys("   ");
    ImportBlueWaveReply(Importer(), random);
  }
};

TEST_F(BlueWaveOfflineReplyTest, TheOlcMakesTheSelectionAndWinsOverThePdq) {
  Import({{"BRIMTEST.OLC", OlcFile({"TWO", "STAFF", "GONE", "FOUR"})},
          {"BRIMTEST.PDQ", PdqFile(0x0004, {"ONE"})}});
  EXPECT_EQ(Selected(), (std::vector<int>{2, 4}));
  for (const char* line : {"Area 3 (STAFF) not added: you may not use it",
                           "Area GONE not added: there is no such area",
                           "Area 1 (ONE) dropped from your areas", "Area 4 (FOUR) added to your areas"})
    EXPECT_TRUE(Logged(std::string("Offline config: ") + line)) << line;
  EXPECT_FALSE(t.dir.Exists("work/BRIMTEST.OLC"));
  EXPECT_FALSE(t.dir.Exists("work/BRIMTEST.PDQ"));
  EXPECT_TRUE(Shown("Press any key"));
}

TEST_F(BlueWaveOfflineReplyTest, ThePdqCountsWithoutAnOlc) {
  Import({{"BRIMTEST.PDQ", PdqFile(0x0004, {"FOUR", "ONE"})}});
  EXPECT_EQ(Selected(), (std::vector<int>{1, 4}));
  // Without its area-changes flag the list is no change.
  Import({{"BRIMTEST.PDQ", PdqFile(0x0000, {})}});
  EXPECT_EQ(Selected(), (std::vector<int>{1, 4}));
  // Every area dropped.
  Import({{"BRIMTEST.PDQ", PdqFile(0x0004, {})}});
  EXPECT_TRUE(Selected().empty());
}

TEST_F(BlueWaveOfflineReplyTest, DamagedListsAndNoconfigChangeNothing) {
  Import({{"BRIMTEST.OLC", "[Global Mail Host Configuration]\r\nAreaChanges = perhaps\r\n"},
          {"BRIMTEST.PDQ", PdqFile(0x0004, {"FOUR"})}});
  Import({{"BRIMTEST.PDQ", PdqFile(0x0004, {"FOUR"}).substr(0, 690)}});
  EXPECT_EQ(Selected(), (std::vector<int>{1, 2}));
  EXPECT_TRUE(Logged("Offline config: BRIMTEST.OLC is damaged (line 2: AreaChanges is neither on "
                     "nor off): no area changed"));
  EXPECT_TRUE(Logged(
      "Offline config: BRIMTEST.PDQ is damaged (690 bytes, no whole header and area records): no "
      "area changed"));
  door.config.noconfig = true;
  Import({{"BRIMTEST.OLC", OlcFile({"FOUR"})}});
  EXPECT_EQ(Selected(), (std::vector<int>{1, 2}));
  EXPECT_TRUE(Shown("Offline configuration is turned off on this BBS."));
  EXPECT_FALSE(t.dir.Exists("work/BRIMTEST.OLC"));
}

}  // namespace
}  // namespace brim::test
