// What a QWK reply packet changes besides posting: the reader's control
// messages and TODOOR.EXT change the caller's areas, and QWKE's lines at the
// top of a reply carry a long To and Subject. The packets are built as
// MultiMail writes them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "qwk/qwk_reply.h"
#include "support/qwk_reply_file.h"
#include "support/reply_bbs.h"

namespace brim::test {
namespace {

using sample::attr::kPublic;
using sample::attr::kRealNames;

const std::string kEmptyBlock = "\xE3" + std::string(127, ' ');

// Areas 1 ONE, 2 TWO, 3 STAFF (sysop class only), 4 FOUR; the caller has
// selected 1 and 2.
class QwkOfflineReplyTest : public ReplyBbs {
 protected:
  void SetUp() override {
    Area("ONE", kPublic | kRealNames);
    AddArea("TWO", kPublic | kRealNames, {Msg{}, Msg{}, Msg{}});
    Area("STAFF", kPublic | kRealNames, "Sysop");
    Area("FOUR", kPublic | kRealNames);
    Ready();
    door.config.noconfig = false;
    door.user.areas.fill(0);
    door.user.areas[0] = 1;
    door.user.areas[1] = 2;
  }
  void Import(const std::vector<QwkReply>& replies, const std::string& toDoor = "") {
    t.dir.Write("work/BRIMTEST.REP", "packet");
    t.dir.Write("work/BRIMTEST.MSG", QwkReplyFile(replies));
    if (!toDoor.empty()) t.dir.Write("work/TODOOR.EXT", toDoor);
    t.console.PushKeys("   ");
    ImportQwkReply(Importer(), random);
  }
};

// A control message as the reader writes it: conference with a leading
// blank, one empty text line, no tear line.
QwkReply Control(int conference, const std::string& command) {
  QwkReply r;
  r.conference = " " + std::to_string(conference);
  r.to = "QWKMAIL";
  r.from = "JOE CALLER";
  r.subject = command;
  r.text = kEmptyBlock;
  return r;
}

QwkReply Ordinary(const std::string& conference, const std::string& text = "Hello\xE3") {
  QwkReply r;
  r.conference = conference;
  r.text = text;
  return r;
}

TEST_F(QwkOfflineReplyTest, ControlMessagesChangeTheAreasAndAreNeverPosted) {
  Import({Ordinary("1"), Control(4, "ADD"), Control(1, "DROP"), Control(3, "ADD"),
          Control(2, "RESET"), Control(4, "HELLO"), Ordinary("4")});
  EXPECT_EQ(Selected(), (std::vector<int>{2, 4}));
  EXPECT_EQ(LastRead(2), 3u);
  EXPECT_EQ(Posted(1).size(), 1u);
  EXPECT_EQ(Posted(2).size(), 3u);  // the area's own three
  EXPECT_TRUE(Posted(3).empty());
  ASSERT_EQ(Posted(4).size(), 1u);
  EXPECT_EQ(Posted(4)[0].to, "All");
  EXPECT_EQ(Tossed(), "ONE\nFOUR\n");
  for (const char* line : {"Area 4 (FOUR) added to your areas", "Area 1 (ONE) dropped from your areas",
                           "Area 3 (STAFF) not added: you may not use it",
                           "Area 2 (TWO) reset to its highest message",
                           "Control message \"HELLO\" for area 4 not understood: nothing changed"})
    EXPECT_TRUE(Logged(std::string("Offline config: ") + line)) << line;
  // The summary counts replies only, then lists the changes.
  const std::string screen = Screen();
  const size_t summary = screen.find("2 replies posted, 0 not posted");
  ASSERT_NE(summary, std::string::npos) << screen;
  EXPECT_LT(summary, screen.find("Area 4 (FOUR) added to your areas"));
  EXPECT_LT(screen.find("Area 2 (TWO) reset to its highest message"), screen.find("Press any key"));
}

TEST_F(QwkOfflineReplyTest, ToDoorChangesTheAreasAndIsReadOnce) {
  // The reader sends area changes alone: a message file of block 0.
  Import({}, "AREA 1 D\r\nAREA 3 a\r\nAREA 4 a\r\n");
  EXPECT_EQ(Selected(), (std::vector<int>{2, 4}));
  EXPECT_FALSE(t.dir.Exists("work/TODOOR.EXT"));
  EXPECT_TRUE(Shown("Press any key"));
  // No message file at all: the changes still count.
  t.dir.Write("work/BRIMTEST.REP", "packet");
  t.dir.Write("work/TODOOR.EXT", "AREA 1 a\r\n");
  t.console.PushKeys("   ");
  ImportQwkReply(Importer(), random);
  EXPECT_EQ(Selected(), (std::vector<int>{2, 4, 1}));
  EXPECT_TRUE(Logged("Can't find uploaded message !!"));
}

TEST_F(QwkOfflineReplyTest, ADamagedToDoorChangesNothing) {
  Import({Ordinary("1")}, "AREA 4 a\r\nAREA four a\r\n");
  EXPECT_EQ(Selected(), (std::vector<int>{1, 2}));
  EXPECT_EQ(Posted(1).size(), 1u);
  EXPECT_TRUE(
      Logged("Offline config: TODOOR.EXT is damaged (line 2 is no area change): no area changed"));
}

TEST_F(QwkOfflineReplyTest, WithNoconfigControlMessagesAreStillNotPosted) {
  door.config.noconfig = true;
  Import({Control(4, "ADD"), Control(1, "DROP"), Ordinary("4")}, "AREA 1 D\r\n");
  EXPECT_EQ(Selected(), (std::vector<int>{1, 2}));
  EXPECT_EQ(Posted(4).size(), 1u);
  EXPECT_TRUE(Posted(1).empty());
  EXPECT_TRUE(Shown("Offline configuration is turned off on this BBS."));
  EXPECT_EQ(ActivityLog().find("Offline config:"), ActivityLog().rfind("Offline config:"));
}

TEST_F(QwkOfflineReplyTest, LongToAndSubjectComeFromTheLinesAtTheTop) {
  const std::string longTo = "A Very Long Sender Name That Exceeds Limits";
  const std::string subject = "Twenty-six characters here and then some more";
  QwkReply r = Ordinary("1", "From: Somebody Else Entirely Who Is Long\xE3To: " + longTo +
                                 "\xE3Subject: " + subject + "\xE3\xE3Text.\xE3 \xE3");
  r.to = longTo.substr(0, 25);
  r.subject = subject.substr(0, 25);
  // A line further down stays text.
  QwkReply plain = Ordinary("1", "Hi\xE3To: Nobody\xE3");
  Import({r, plain});
  const auto posted = Posted(1);
  ASSERT_EQ(posted.size(), 2u);
  EXPECT_EQ(posted[0].to, longTo.substr(0, 34));  // as much as the Squish field holds
  EXPECT_EQ(posted[0].subject, subject);
  EXPECT_EQ(posted[0].from, "Joe Caller");  // never the reader's From line
  EXPECT_EQ(posted[0].text, "Text.\r\r");
  EXPECT_EQ(posted[1].to, "All");
  EXPECT_EQ(posted[1].text, "Hi\rTo: Nobody\r\r");
}

}  // namespace
}  // namespace brim::test
