/*
 * Runs whole sessions through SampleSession, either locally with pushed keys or remotely over a
 * socket pair. Afterwards the tests read screen rows, the bytes the caller received, the log files
 * and brimuser.dat. Run returned -1 after each quit key and 10 when the caller hung up. The packet
 * type starts as BlueWave, and each T or t toggles it, which changes both the row 18 prompt and
 * the packet name. Other tests check the status texts built from the caller's choices, what an
 * orderly end removes and logs, and the order of the debug trace's start-up lines.
 */
#include "session/session_flow.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bbs/user_settings.h"
#include "session_test_support.h"
#include "support/counting_port.h"
#include "util/build_info.h"

namespace brim {
namespace {

using test::Count;
using test::SampleSession;

const std::string kBluePrompt = "[OS/2] Brim Command: ";
const std::string kQwkPrompt = "[OS/2] QWK Command: ";

// t and T toggle alike, and q or Q quits. x, Enter, a digit and a blank leave the packet type
// unchanged, so three toggles end on QWK and four end back on BlueWave.
TEST(MainMenu, PromptFollowsThePacketTypeAndLowerCaseKeysAct) {
  const struct {
    const char* keys;
    const std::string& prompt;
    const char* packet;
  } cases[] = {
      {"q", kBluePrompt, "BRIMDEMO.su1"},
      {"tq", kQwkPrompt, "BRIMDEMO.QWK"},
      {"ttq", kBluePrompt, "BRIMDEMO.su1"},
      {"TtTQ", kQwkPrompt, "BRIMDEMO.QWK"},
      {"x\r5 Q", kBluePrompt, "BRIMDEMO.su1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.keys);
    SampleSession s;
    s.t.console.PushKeys(c.keys);
    EXPECT_EQ(s.Run(), -1);
    // Only the prompt's length of row 18 is compared, since the row may hold more after the
    // prompt.
    EXPECT_EQ(s.Row(18).substr(0, c.prompt.size()), c.prompt);
    EXPECT_EQ(s.t.door.session.packetName, c.packet);
  }
}

TEST(MainMenu, EveryKeyRedrawsTheWholeMenuForTheCaller) {
  SampleSession s(test::kRemoteCaller);
  test::SocketPair& caller = s.Remote();
  caller.Send("x\rtTcQq");
  EXPECT_EQ(s.Run(), -1) << s.t.console.messages << s.t.dir.Read("ERROR.LOG");
  const std::string& out = s.received;
  // x, Enter, t, T, the return from the configuration menu: six menus.
  EXPECT_EQ(Count(out, "Offline Mail"), 6u);  // a piece of Main.ans
  EXPECT_EQ(Count(out, kBluePrompt), 5u);
  EXPECT_EQ(Count(out, kQwkPrompt), 1u);
  EXPECT_EQ(Count(out, "Configure Command: "), 1u);
  // The last menu: the screen, the status texts, then the prompt on row 18.
  const size_t prompt = out.rfind(kBluePrompt);
  ASSERT_NE(prompt, std::string::npos);
  // The last prompt is preceded directly by the cursor move to row 18, column 1.
  EXPECT_EQ(out.substr(prompt - 7, 7), "\x1b[18;1H");
  // The Packet Size text is drawn at row 15, column 37 before the last prompt.
  EXPECT_LT(out.rfind("\x1b[15;37HPacket Size     : 500", prompt), prompt);
  EXPECT_LT(out.rfind("Offline Mail", prompt), out.rfind("Xfer Protocol", prompt));
}

// A menu goes to the caller in a few large writes, not one per print or
// colour change: the port is flushed only when the door waits.
TEST(MainMenu, MenusReachTheCallerInLargeWrites) {
  SampleSession s(test::kRemoteCaller);
  test::SocketPair& caller = s.Remote();
  test::WriteCount count;
  const int fd = caller.doorFd();
  // Each port the session opens wraps the caller's socket in a CountingPort, so every write is
  // counted. Resetting term.port makes the session open its port through this hook.
  s.t.services.openPort = [fd, &count](uint32_t) {
    return std::make_unique<test::CountingPort>(platform::MakeFdPort(fd), count);
  };
  s.t.door.term.port.reset();
  caller.Send("xcxQq");  // the main menu three times, the configuration menu twice
  EXPECT_EQ(s.Run(), -1);
  // The bytes sent, divided by the number of writes, must average at least 64.
  EXPECT_GE(count.BytesPerWrite(), 64.0) << count.bytes << " bytes in " << count.writes;
}

TEST(MainMenu, StatusTextsShowTheCallersChoices) {
  SampleSession s;
  UserSettings stored;
  stored.name = "SYSOP";
  stored.protocol = 2;
  stored.archiver = 4;
  const UserRecord r = EncodeUserSettings(stored);
  // The encoded record is written where the session looks for the caller's stored settings.
  s.t.dir.Write("brimuser.dat", std::string(r.begin(), r.end()));
  s.t.console.PushKeys("q");
  EXPECT_EQ(s.Run(), -1);
  // Substrings start at offset 36, which is column 37, where the status texts are drawn. Protocol
  // 2 and archiver 4 read as YModem and ARJ.
  EXPECT_EQ(s.Row(13).substr(36, 24), "Xfer Protocol   : YModem");
  EXPECT_EQ(s.Row(14).substr(36, 21), "Archiver        : ARJ");
  EXPECT_EQ(s.Row(15).substr(36, 21), "Packet Size     : 500");
}

TEST(MainMenu, ChoicesMadeInTheConfigurationMenuShowAtOnce) {
  SampleSession s(test::kRemoteCaller);
  test::SocketPair& caller = s.Remote();
  // Ymodem, Arj, a package size of 12 for this session; back; quit.
  caller.Send("csyPaL12x\r qq");
  EXPECT_EQ(s.Run(), -1) << s.t.console.messages;
  const std::string& out = s.received;
  const size_t last = out.rfind("Offline Mail");
  ASSERT_NE(last, std::string::npos);
  EXPECT_EQ(Count(out, "Offline Mail"), 2u);
  EXPECT_NE(out.find("Xfer Protocol   : YModem", last), std::string::npos);
  EXPECT_NE(out.find("Archiver        : ARJ", last), std::string::npos);
  EXPECT_NE(out.find("Packet Size     : 12", last), std::string::npos);
  // The first YModem text is in the last menu, so the earlier menu still showed the old protocol.
  EXPECT_EQ(out.find("Xfer Protocol   : YModem"), out.find("Xfer Protocol   : YModem", last));
  // Protocol and archiver are kept for the next call; the package size is not.
  const UserSettings saved = DecodeUserSettings(std::span<const uint8_t, 500>(
      reinterpret_cast<const uint8_t*>(s.t.dir.Read("brimuser.dat").data()), 500));
  EXPECT_EQ(saved.protocol, 2);
  EXPECT_EQ(saved.archiver, 4);
}

// Protocols 0, 1 and 2 name ZModem, XModem and YModem. Archivers 0, 2, 3 and 4 name ZIP, LHA, RAR
// and ARJ. Protocol 3 or -1 and archiver 1 or 0x100 leave the label with no name. The size is
// printed as it is, including 0 and -1.
TEST(MainMenu, StatusTextsForEveryChoice) {
  const struct {
    int32_t protocol, archiver;
    int16_t size;
    const char *protocolText, *archiverText, *sizeText;
  } cases[] = {
      {0, 0, 500, "Xfer Protocol   : ZModem", "Archiver        : ZIP", "Packet Size     : 500"},
      {1, 2, 0, "Xfer Protocol   : XModem", "Archiver        : LHA", "Packet Size     : 0"},
      {2, 4, -1, "Xfer Protocol   : YModem", "Archiver        : ARJ", "Packet Size     : -1"},
      {0, 3, 1, "Xfer Protocol   : ZModem", "Archiver        : RAR", "Packet Size     : 1"},
      {3, 1, 9999, "Xfer Protocol   :", "Archiver        :", "Packet Size     : 9999"},
      {-1, 0x100, 32767, "Xfer Protocol   :", "Archiver        :", "Packet Size     : 32767"},
  };
  for (const auto& c : cases) {
    test::TestDoor t;
    t.door.user.protocol = c.protocol;
    t.door.user.archiver = c.archiver;
    t.door.session.maxMessages = c.size;
    BuildStatusTexts(t.door);
    EXPECT_EQ(t.door.session.protocolText, c.protocolText);
    EXPECT_EQ(t.door.session.archiverText, c.archiverText);
    EXPECT_EQ(t.door.session.sizeText, c.sizeText);
  }
}

TEST(Session, OrderlyEndSavesSettingsLogsAndEmptiesTheWorkDirectory) {
  SampleSession s;
  s.t.dir.MakeDir("work.1");
  s.t.dir.MakeDir("work.1/keep");
  s.t.dir.Write("work.1/BRIMDEMO.QWK", "old packet");
  s.t.dir.Write("work.1/.hidden", "x");
  s.t.console.PushKeys("tq");
  EXPECT_EQ(s.Run(), -1);

  EXPECT_FALSE(s.t.dir.Exists("work.1/BRIMDEMO.QWK"));
  EXPECT_FALSE(s.t.dir.Exists("work.1/keep"));
  EXPECT_FALSE(s.t.dir.Exists("work.1/.hidden"));
  EXPECT_TRUE(s.t.dir.Exists("work.1"));
  EXPECT_EQ(s.t.fs->CurrentDir(), s.t.dir.path());
  const std::string log = s.t.dir.Read("Brim1.LOG");
  const std::vector<std::string> lines = {"% User: SYSOP \r\n", "% Toggling package type\r\n",
                                          "% User finished\r\n", "% END\r\n",
                                          "% Cleaning work directory\r\n"};
  // Each line is searched from where the previous one was found, so the log must hold them in this
  // order.
  size_t at = 0;
  for (const std::string& l : lines) {
    at = log.find(l, at);
    EXPECT_NE(at, std::string::npos) << l << log;
  }
  const std::string file = s.t.dir.Read("brimuser.dat");
  ASSERT_EQ(file.size(), 500u);
  // The name is stored behind a length byte: 5, then SYSOP.
  EXPECT_EQ(file.substr(0, 6), "\x05SYSOP");
  EXPECT_EQ(file[88], 1);  // the first caller's area 1
}

// The work directory is current while the session runs, yet the i key's information screens are
// still found in the start directory.
TEST(Session, ScreensComeFromTheStartDirectory) {
  SampleSession s(test::kRemoteCaller);
  test::SocketPair& caller = s.Remote();
  // Page through qwk.inf (one more prompt), a key after its last page, then
  // quit.
  caller.Send("i\r q");
  EXPECT_EQ(s.Run(), -1);
  // Drawn while the work directory was the current one.
  EXPECT_EQ(s.t.door.session.workDir, s.t.dir.path() + "\\work.1");
  EXPECT_EQ(Count(s.received, "Offline Mail"), 2u);
  EXPECT_EQ(Count(s.received, "Offline mail with Brim"), 1u);
  // No missing-file message reached the caller.
  EXPECT_EQ(s.received.find("nable to find"), std::string::npos);
  EXPECT_NE(s.t.dir.Read("Brim1.LOG").find("% Read information file.\r\n"), std::string::npos);
}

// A hang-up after t makes Run return 10 without the orderly end: the packet in work.1 stays and
// "User finished" is not logged.
TEST(Session, CallerWhoHangsUpEndsWithoutTheShutdown) {
  SampleSession s(test::kRemoteCaller);
  s.t.dir.MakeDir("work.1");
  s.t.dir.Write("work.1/BRIMDEMO.QWK", "a packet");
  test::SocketPair& caller = s.Remote();
  caller.Send("t");
  caller.CloseCaller();
  EXPECT_EQ(s.Run(), 10);
  EXPECT_TRUE(s.t.dir.Exists("work.1/BRIMDEMO.QWK"));
  EXPECT_EQ(s.t.dir.Read("Brim1.LOG").find("User finished"), std::string::npos);
}

// The identification and start-up lines of the debug trace, in order.
TEST(StartUp, TraceLines) {
  // Debug=TRUE in the sample ini makes the session write debug.txt.
  SampleSession s;
  s.AddIni("Debug=TRUE\n");
  s.t.console.PushKeys("q");
  EXPECT_EQ(s.Run(), -1);
  const std::string trace = s.t.dir.Read("debug.txt");
  const std::string bbs = s.t.dir.path() + "/bbs";
  const std::vector<std::string> lines = {
      "BRIM for OS/2 V1.00 Beta - OS/2 compiled " + BuildTools() + " on " + BuildDate(),
      "--------",
      "initdoor",
      "getprmstrings",
      "User  : SYSOP",
      "level :100",
      "about to load index",
      "about to readaccesslevels",
      "Checking LastUS1.bbs",
      "Reading BRIM User Record for SYSOP",
      "User Stats SYSOP level 100",
      "location Brimtown",
      "Converted LastUserDate 2000 3 5 12",
      "Access is now 100",
      "BBS Name    : Brim Sample BBS",
      "Rootname    : BRIMDEMO",
      "Sysop Name  : Sysop",
      "Sysop Sec   : 255",
      "work dir is " + s.t.dir.path() + "\\work.1",
      "about to change dir to " + s.t.dir.path(),
      "current " + s.t.dir.path(),
  };
  // Each line must appear, ending in CRLF, at or after the previous match. A line that is not
  // found leaves at unchanged, so the lines after it are still checked.
  size_t at = 0;
  for (const std::string& l : lines) {
    const size_t found = trace.find(l + "\r\n", at);
    EXPECT_NE(found, std::string::npos) << l << "\n" << trace;
    if (found != std::string::npos) at = found;
  }
  // The location from the caller's record also reaches door.caller.
  EXPECT_EQ(s.t.door.caller.location, "Brimtown");
}

// Without Debug in the ini, no trace file is written.
TEST(StartUp, NoTraceFileWithoutDebug) {
  SampleSession s;
  s.t.console.PushKeys("q");
  EXPECT_EQ(s.Run(), -1);
  EXPECT_FALSE(s.t.dir.Exists("debug.txt"));
}

}  // namespace
}  // namespace brim
