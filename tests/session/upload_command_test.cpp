/*
 * Tests the U command, both through UploadCommand directly and from the main menu, against a reply
 * BBS with one local area "ONE". The fixture replaces the transfer driver and the unarchiver with
 * shell scripts in the test directory. A remote test then either receives a packet the driver
 * copies in or gets nothing when the driver exits with 1. Each test checks some of: what the
 * caller's socket received through CallerReader, the local screen, the messages posted to area 1,
 * what remains in the work directory, and the order of activity-log lines. The two tests that
 * build real zip packets skip unless 7zz and unzip are installed.
 */
#include "session/upload_command.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <string>

#include "door/debug_trace.h"
#include "door/supervision.h"
#include "session/door_trace.h"
#include "session/session_flow.h"
#include "session/session_test_support.h"
#include "support/bluewave_reply_file.h"
#include "support/qwk_reply_file.h"
#include "support/reply_bbs.h"

namespace brim::test {

namespace {

using sample::attr::kPublic;
using sample::attr::kRealNames;

// The text gets a trailing 0xE3 byte, and the checks below expect "Fresh" to be posted as text
// starting "Fresh\r".
QwkReply Saying(const std::string& text) {
  QwkReply r;
  r.text = text + "\xE3";
  return r;
}

// One local area; QWK format; the caller's transfer driver and unarchiver
// are scripts that a test writes, and the activity log is read back.
class UploadTest : public ReplyBbs {
 protected:
  // The default driver exits with 1, so a remote upload receives nothing unless a test replaces
  // Protodriver. The unarchiver ignores its arguments and copies fresh.msg as BRIMTEST.MSG into
  // whatever directory it runs in.
  void SetUp() override {
    AddArea("ONE", kPublic | kRealNames, {});
    Ready();
    door.session.packetType = PacketType::Qwk;
    door.session.startDir = t.dir.path();
    // The "unarchiver" leaves the reply the test prepared.
    t.dir.Write("fresh.msg", QwkReplyFile({Saying("Fresh")}));
    door.transfer.unarchiverProgram = Script("unarchiver", "cp " + (t.dir / "fresh.msg") + " BRIMTEST.MSG");
    door.config.Protodriver = Script("driver", "exit 1");
  }

  // Writing a script under an existing name replaces it, which is how a test swaps the default
  // driver. Mode 0755 is needed so it can be run as a program.
  std::string Script(const std::string& name, const std::string& body) {
    t.dir.Write(name, "#!/bin/sh\n" + body + "\n");
    chmod((t.dir / name).c_str(), 0755);
    return t.dir / name;
  }
  // Whether these lines stand in the activity log, in this order.
  bool LoggedInOrder(const std::vector<std::string>& lines) {
    const std::string log = ActivityLog();
    size_t at = 0;
    for (const std::string& line : lines) {
      // Each search starts where the previous line matched, not after it, so one log entry can
      // satisfy two identical lines in a row.
      at = log.find("% " + line + "\r\n", at);
      if (at == std::string::npos) return false;
    }
    return true;
  }
};

// A stale BRIMTEST.MSG is planted so that a posted "Stale" would show the old file was imported
// instead of the one the unarchiver produces. The driver delivers sent.rep as BRIMTEST.REP.
TEST_F(UploadTest, ARemoteUploadEmptiesTheWorkDirectoryBeforeReceiving) {
  // What a download left, and an old message file that must not be taken.
  for (const char* name : {"messages.dat", "control.dat", "BRIMTEST.QWK"})
    t.dir.Write(std::string("work/") + name, "old");
  t.dir.Write("work/BRIMTEST.MSG", QwkReplyFile({Saying("Stale")}));
  t.dir.Write("sent.rep", "packet");
  door.config.Protodriver = Script("driver", "cp " + (t.dir / "sent.rep") + " BRIMTEST.REP");
  SocketPair& c = ConnectCaller();
  ASSERT_EQ(door.os.fs.ChangeDir(t.dir.path()), 0);

  // The space answers the prompt after the summary. It is typed only once that prompt arrives,
  // because bytes sent while the transfer ends are dropped.
  CallerReader reader(c, "Press any key...", " ");  // after the summary
  UploadCommand(door);
  const std::string seen = reader.Stop();
  EXPECT_NE(seen.find("Upload your REP File now."), std::string::npos);
  EXPECT_NE(seen.find("Posted on ONE"), std::string::npos);
  EXPECT_NE(seen.find("1 reply posted, 0 not posted"), std::string::npos);
  const auto posted = Posted(1);
  ASSERT_EQ(posted.size(), 1u);
  EXPECT_EQ(posted[0].text.substr(0, 6), "Fresh\r");
  // Both the planted files and the received packet are gone afterwards, so the work directory is
  // emptied after the import as well as before it.
  for (const char* name : {"messages.dat", "control.dat", "BRIMTEST.QWK", "BRIMTEST.REP", "BRIMTEST.MSG"})
    EXPECT_FALSE(t.dir.Exists(std::string("work/") + name)) << name;
  // The log's posted line carries the subject "Hi" padded with 23 spaces.
  EXPECT_TRUE(LoggedInOrder({"Cleaning work directory", "Uploaded BRIMTEST.rep", " QWK Posted Hi" + std::string(23, ' ') + " on ONE"}));
  EXPECT_EQ(door.os.fs.CurrentDir(), t.dir / "work");
}

// The caller's reader sent a QWK reply, in lower case, while the door was
// in Blue Wave mode: the QWK import takes it, after one transfer.
TEST_F(UploadTest, ARemoteUploadTakesEitherFormatWhateverTheToggle) {
  door.session.packetType = PacketType::BlueWave;
  t.dir.Write("sent.rep", "packet");
  // The driver appends one line to "transfers" per run, so "run\n" proves exactly one transfer
  // happened even though both formats were offered.
  t.dir.Write("transfers", "");
  door.config.Protodriver =
      Script("driver", "echo run >> " + (t.dir / "transfers") + "; cp " + (t.dir / "sent.rep") + " brimtest.rep");
  SocketPair& c = ConnectCaller();
  CallerReader reader(c, "Press any key...", " ");
  UploadCommand(door);
  const std::string seen = reader.Stop();
  EXPECT_NE(seen.find("Upload your reply packet now (BRIMTEST.NEW or BRIMTEST.REP)."), std::string::npos);
  EXPECT_NE(seen.find("Posted on ONE"), std::string::npos);
  EXPECT_EQ(seen.find("Can't find Uploaded NEW file"), std::string::npos);
  EXPECT_EQ(t.dir.Read("transfers"), "run\n");
  EXPECT_EQ(Posted(1).size(), 1u);
  EXPECT_FALSE(door.transfer.replyReceived);
}

// A local session receives nothing: U says where the packet belongs.
TEST_F(UploadTest, ALocalSessionWithoutAPacketSaysWhereItBelongs) {
  // This key answers the prompt, and KeyPressed being false afterwards shows the command consumed
  // it.
  t.console.PushKeys(" ");
  UploadCommand(door);
  const std::string screen = Screen();
  EXPECT_NE(screen.find("Copy BRIMTEST.REP or BRIMTEST.NEW into"), std::string::npos);
  EXPECT_NE(screen.find(t.dir / "work"), std::string::npos);
  EXPECT_EQ(screen.find("I can't find Uploaded REP file"), std::string::npos);
  EXPECT_FALSE(t.console.KeyPressed());
}

// With the default driver nothing arrives, yet "Uploaded" is still logged before the receive
// error.
TEST_F(UploadTest, TheUploadIsLoggedEvenWhenTheCallerCancels) {
  SocketPair& c = ConnectCaller();
  CallerReader reader(c, "Press any key...", " ");
  UploadCommand(door);
  const std::string seen = reader.Stop();
  EXPECT_NE(seen.find("I can't find Uploaded REP file !!!"), std::string::npos);
  EXPECT_TRUE(LoggedInOrder({"Uploaded BRIMTEST.rep", "Error Receiving BRIMTEST.REP or BRIMTEST.NEW"}));
  EXPECT_TRUE(Posted(1).empty());
}

TEST_F(UploadTest, ALocalSessionImportsThePacketTheSysopPutInTheWorkDirectory) {
  if (std::system("command -v 7zz >/dev/null && command -v unzip >/dev/null") != 0)
    GTEST_SKIP() << "7zz or unzip missing";
  // keep.txt belongs to the sysop. Its survival, together with no "Cleaning" log line, shows a
  // local upload does not empty the work directory.
  t.dir.Write("work/keep.txt", "the sysop's");
  t.dir.Write("work/BRIMTEST.MSG", QwkReplyFile({Saying("By hand")}));
  ASSERT_EQ(std::system(("cd " + (t.dir / "work") + " && 7zz a -tzip BRIMTEST.REP BRIMTEST.MSG >/dev/null && rm BRIMTEST.MSG").c_str()), 0);
  // The real unzip replaces the copying script, so the zip built above is actually extracted.
  door.transfer.unarchiverProgram = "/usr/bin/unzip";
  t.console.PushKeys(" ");
  UploadCommand(door);
  const auto posted = Posted(1);
  ASSERT_EQ(posted.size(), 1u);
  EXPECT_EQ(posted[0].text.substr(0, 8), "By hand\r");
  EXPECT_TRUE(t.dir.Exists("work/keep.txt"));
  EXPECT_FALSE(t.dir.Exists("work/BRIMTEST.REP"));
  EXPECT_EQ(ActivityLog().find("Cleaning work directory"), std::string::npos);
}

TEST_F(UploadTest, AWorkDirectoryThatCannotBeEnteredReceivesNothing) {
  door.config.Debug = true;
  ASSERT_EQ(door.os.fs.ChangeDir(t.dir.path()), 0);
  OpenDebugTrace(door);
  // The work directory does not exist. The failure appears only in the debug trace, which is
  // opened in the current directory and so is read as debug.txt in the test directory. The upload
  // is logged but no prompt is shown.
  door.session.workDir = t.dir / "nowhere";
  UploadCommand(door);
  CloseDebugTrace(door);
  EXPECT_NE(t.dir.Read("debug.txt").find("Error changing to work dir.\r\n"), std::string::npos);
  EXPECT_TRUE(LoggedInOrder({"Uploaded BRIMTEST.rep"}));
  EXPECT_EQ(Screen().find("Upload your REP File now."), std::string::npos);
}

TEST_F(UploadTest, TheMainMenuUTakesBlueWaveRepliesWithTheConfiguredExtraction) {
  if (std::system("command -v 7zz >/dev/null && command -v unzip >/dev/null") != 0)
    GTEST_SKIP() << "7zz or unzip missing";
  door.session.packetType = PacketType::BlueWave;
  door.transfer.unarchiverProgram = "/usr/bin/unzip";
  // zipunzip holds the configured extraction options passed to the unarchiver. The packet name is
  // lower case here, and both it and the control file it contained are gone after the import.
  door.config.zipunzip = "-o";
  BwReply reply;
  reply.textFile = "brimtest.001";
  t.dir.Write("work/BRIMTEST.UPL", UplFile({reply}));
  t.dir.Write("work/brimtest.001", "Blue\r\n");
  ASSERT_EQ(std::system(("cd " + (t.dir / "work") + " && 7zz a -tzip brimtest.new BRIMTEST.UPL brimtest.001 >/dev/null && rm BRIMTEST.UPL brimtest.001").c_str()), 0);
  t.console.PushKeys(" ");
  RunMainCommand(door, 'U');
  EXPECT_TRUE(LoggedInOrder({"Uploaded BRIMTEST.new", "Posted message on ONE"}));
  const auto posted = Posted(1);
  ASSERT_EQ(posted.size(), 1u);
  EXPECT_EQ(posted[0].text.substr(0, 5), "Blue\r");
  EXPECT_FALSE(t.dir.Exists("work/brimtest.new"));
  EXPECT_FALSE(t.dir.Exists("work/BRIMTEST.UPL"));
  EXPECT_EQ(Screen().find("not available"), std::string::npos);
}

}  // namespace
}  // namespace brim::test
