/*
 * Drives DownloadCommand through a PacketBbs fixture. Keys come from the local console or, after
 * ConnectCaller, over a socket. The tests check the screen, the activity log, the work and out
 * directories, area 1's last-read pointer and the packet sequence. Small shell scripts act as
 * archiver and transfer driver, so each test chooses their outcome. The cases cover S (list or one
 * area by number) and D (all areas), the format question, free-space and control-file failures,
 * local copy versus transfer, automatic logoff and BlueWave packets. When archiving or the
 * transfer fails, last-read and the sequence stay put, so the same messages are packed again next
 * time.
 */
#include "session/download_command.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "door/supervision.h"
#include "platform/program_exit.h"
#include "session/session_test_support.h"
#include "support/bluewave_packet.h"
#include "support/packet_bbs.h"

namespace brim::test {
namespace {

using sample::attr::kPublic;

// Every download test: a local session at the work directory with one area
// of two new messages, QWK format, an archiver that makes the packet and a
// transfer driver whose exit status the test chooses.
class DownloadTest : public PacketBbs {
 protected:
  // Area 1 holds two messages and area 2 none, and ValidBases is cleared so no area starts
  // selected. The archiver writes the six bytes "packet" into its second argument. The driver
  // exits 1, so a transfer fails unless a test replaces the driver.
  void SetUp() override {
    AddArea("ONE", kPublic, {Msg{}, Msg{}});
    AddArea("EMPTY", kPublic, {});
    Load();
    door.download.ValidBases.clear();
    door.caller.timeLimit = 60;
    door.term.rt.startTime = TimeOfDayNow(door.term);
    door.term.rt.lastActivity = door.term.rt.startTime;
    door.session.packetType = PacketType::Qwk;
    door.session.packetName = "BRIMTEST.QWK";
    door.session.startDir = t.dir.path();
    door.transfer.archiverProgram = Script("archiver", "printf packet > \"$2\"");
    door.config.Protodriver = Script("driver", "exit 1");
    door.config.DstPath = t.dir / "out";
    t.dir.MakeDir("out");
  }

  // Writes a /bin/sh script into the temp directory, makes it executable with mode 0755 and
  // returns its path. Calling it again with the same name overwrites the script.
  std::string Script(const std::string& name, const std::string& body) {
    t.dir.Write(name, "#!/bin/sh\n" + body + "\n");
    chmod((t.dir / name).c_str(), 0755);
    return t.dir / name;
  }

  // Queues keystrokes on the local console, which DownloadCommand reads in order.
  void Keys(const std::string& keys) { t.console.PushKeys(keys); }
};

// S lists the areas; a number that is no area is answered, Enter alone and
// Q return to the menu.
TEST_F(DownloadTest, SListsTheAreasAndAnswersANumberThatIsNoArea) {
  // answered marks whether the reply for a number that is no area appears; "3" is no area because
  // only two exist. KeyPressed being false afterwards shows every queued key, the trailing blank
  // included, was consumed.
  const struct {
    const char* keys;
    bool answered;
  } cases[] = {{"0\r ", true}, {"abc\r ", true}, {"3\r ", true}, {"\r", false}, {"q\r", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.keys);
    Keys(c.keys);
    DownloadCommand(door, 'S');
    EXPECT_TRUE(Shown("1   ONE"));
    EXPECT_TRUE(Shown("Download which base # ? "));
    EXPECT_EQ(Shown("for you to download."), c.answered);
    EXPECT_FALSE(Shown("Do you want"));
    EXPECT_FALSE(t.console.KeyPressed());
    EXPECT_FALSE(t.dir.Exists("work/messages.dat"));
    EXPECT_TRUE(door.download.ValidBases.empty());
  }
}

// Area 2 exists but has nothing new, so choosing it ends at the summary without the format
// question.
TEST_F(DownloadTest, NoNewMailEndsWithTheSummary) {
  Keys("2\r ");
  DownloadCommand(door, 'S');
  EXPECT_TRUE(Shown("No Messages to pack"));
  EXPECT_FALSE(Shown("Do you want"));
}

// Both Enter and N decline, so nothing is packed and area 1's last-read stays 0.
TEST_F(DownloadTest, OnlyYesToTheFormatQuestionBuildsAPacket) {
  for (const char* answer : {"\r", "N"}) {
    SCOPED_TRACE(answer);
    Keys(answer);
    DownloadCommand(door, 'D');
    EXPECT_TRUE(Shown("Do you want to download these messages in QWK format ? "));
    EXPECT_FALSE(t.dir.Exists("work/messages.dat"));
    EXPECT_EQ(LastRead(1), 0u);
  }
}

// The drive has one byte less than kDownloadFreeSpace, so the check fails before any message is
// packed.
TEST_F(DownloadTest, TooLittleFreeSpaceStopsBeforePacking) {
  fs.bytesFree = kDownloadFreeSpace - 1;
  Keys("YN");
  DownloadCommand(door, 'D');
  EXPECT_TRUE(Shown("Not enough Free Space on Drive"));
  EXPECT_NE(ActivityLog().find("% Inadequate Free space"), std::string::npos);
  EXPECT_FALSE(t.dir.Exists("work/messages.dat"));
}

// The driver script exits 1, yet the result is OK: a local session copies the packet to DstPath
// instead of running the transfer. Last-read then moves to 2 and the sequence from 1 to 2.
TEST_F(DownloadTest, ALocalDownloadCopiesThePacketAndMovesOn) {
  Keys("YN\r");  // yes, no logoff, the offered path
  DownloadCommand(door, 'D');
  EXPECT_EQ(t.dir.Read("out/BRIMTEST.QWK"), "packet");
  EXPECT_EQ(Messages().size(), 2u);
  EXPECT_EQ(LastRead(1), 2u);
  EXPECT_EQ(door.session.packetSequence, 2);
  EXPECT_FALSE(door.session.quitRequested);
  const std::string log = ActivityLog();
  EXPECT_NE(log.find("% QWK Download"), std::string::npos);
  EXPECT_NE(log.find("% Result of transfer:OK"), std::string::npos);
  EXPECT_TRUE(door.download.ValidBases.empty());
}

// Yes to automatic logoff sets quitRequested after the successful copy, and the test clock must
// advance at least 1500 ms before DownloadCommand returns.
TEST_F(DownloadTest, AutomaticLogoffEndsTheSessionAfterASuccessfulTransfer) {
  Keys("yy\r");
  const int64_t before = t.clock.ElapsedMs();
  DownloadCommand(door, 'D');
  EXPECT_TRUE(door.session.quitRequested);
  EXPECT_GE(t.clock.ElapsedMs() - before, 1500);
}

// An archiver path that does not exist makes compression fail after the messages were packed.
TEST_F(DownloadTest, AFailedArchiveGivesTheMessagesBack) {
  door.transfer.archiverProgram = t.dir / "no-such-archiver";
  Keys("YN ");
  DownloadCommand(door, 'D');
  EXPECT_TRUE(Shown("Error During Package Compression."));
  EXPECT_EQ(Messages().size(), 2u);  // packed, then taken back
  EXPECT_EQ(LastRead(1), 0u);
  EXPECT_EQ(door.session.packetSequence, 1);
}

// A packet whose control file could not be written is never archived or
// sent, and its messages stay new; a directory where the file belongs
// makes the write fail.
TEST_F(DownloadTest, AControlFileThatCannotBeWrittenFailsThePacket) {
  struct Case {
    PacketType type;
    const char* name;
    const char* control;
  };
  // Each case puts a directory where one control file must be written: control.dat or door.id for
  // QWK, and BRIMTEST.inf for BlueWave. The rmdir at the end of the loop removes it so the next
  // case starts clean.
  for (const Case c : {Case{PacketType::Qwk, "BRIMTEST.QWK", "control.dat"},
                       Case{PacketType::Qwk, "BRIMTEST.QWK", "door.id"},
                       Case{PacketType::BlueWave, "BRIMTEST.SU1", "BRIMTEST.inf"}}) {
    SCOPED_TRACE(c.control);
    door.session.packetType = c.type;
    door.session.packetName = c.name;
    door.params.rootName = "BRIMTEST";
    t.dir.MakeDir(std::string("work/") + c.control);
    Keys("YN ");
    DownloadCommand(door, 'D');
    EXPECT_TRUE(Shown("Error writing the packet files."));
    EXPECT_FALSE(t.dir.Exists(std::string("out/") + c.name));
    EXPECT_EQ(LastRead(1), 0u);
    EXPECT_EQ(door.session.packetSequence, 1);
    EXPECT_NE(ActivityLog().find("Packet files could not be written"), std::string::npos);
    rmdir((t.dir / (std::string("work/") + c.control)).c_str());
  }
}

// Over a socket the door runs the driver, which exits 1, so the transfer fails even though logoff
// was requested. CallerReader is given the "Press any key..." prompt and a blank.
TEST_F(DownloadTest, AFailedTransferGivesTheMessagesBack) {
  SocketPair& c = ConnectCaller();
  c.Send("YY");  // logoff asked for, but the transfer fails
  CallerReader reader(c, "Press any key...", " ");
  DownloadCommand(door, 'D');
  const std::string seen = reader.Stop();
  // Packing shows the area and its count; archiving the packet's size.
  EXPECT_NE(seen.find("\rPacking ONE: 2 messages, 2 in all\r\n"), std::string::npos) << seen;
  // The clock stands still here: within a quarter second only the area's
  // first and last counts are drawn.
  EXPECT_EQ(seen.find("Packing ONE: 1 messages"), std::string::npos);
  // Six bytes, because the archiver script writes the word packet.
  EXPECT_NE(seen.find("Packet BRIMTEST.QWK: 6 bytes.\r\n"), std::string::npos);
  EXPECT_NE(seen.find("It appears there was an error (FileXfer)."), std::string::npos);
  EXPECT_NE(ActivityLog().find("% Result of transfer:FAILED"), std::string::npos);
  EXPECT_EQ(LastRead(1), 0u);
  EXPECT_EQ(door.session.packetSequence, 1);
  EXPECT_FALSE(door.session.quitRequested);

  // The next download packs the same messages again.
  door.config.Protodriver = Script("driver", "exit 0");
  // The replaced driver exits 0, so this transfer succeeds and commits the same two messages.
  c.Send("YN");
  DownloadCommand(door, 'D');
  EXPECT_EQ(Messages().size(), 2u);
  EXPECT_EQ(LastRead(1), 2u);
  EXPECT_EQ(door.session.packetSequence, 2);
}

// A work directory that does not exist makes DownloadCommand write the reason to ERROR.LOG and
// throw ProgramExit with code 255. ADD_FAILURE reports the case where the call returns instead.
TEST_F(DownloadTest, AWorkDirectoryThatCannotBeEnteredEndsTheDoor) {
  door.session.workDir = t.dir / "nowhere";
  Keys("YN");
  try {
    DownloadCommand(door, 'D');
    ADD_FAILURE() << "the door went on";
  } catch (const ProgramExit& e) {
    EXPECT_EQ(e.code, 255);
  }
  EXPECT_NE(t.dir.Read("ERROR.LOG").find("Couldn't change to work directory " + (t.dir / "nowhere")),
            std::string::npos);
}

// The archiver script writes its third argument and then the bluelist file into the packet. The
// packet's contents therefore show that the archiver is given @bluelist and that the list names
// the four BlueWave files in this order.
TEST_F(DownloadTest, BlueWavePacketsAreBuiltArchivedOverTheirListAndSent) {
  door.session.packetType = PacketType::BlueWave;
  door.session.packetName = "BRIMTEST.SU1";
  door.params.rootName = "BRIMTEST";
  door.transfer.archiverProgram = Script("archiver", "{ echo \"$3\"; cat bluelist; } > \"$2\"");
  Keys("YN\r");
  DownloadCommand(door, 'D');
  EXPECT_EQ(t.dir.Read("out/BRIMTEST.SU1"),
            "@bluelist\nBRIMTEST.inf\nBRIMTEST.fti\nBRIMTEST.mix\nBRIMTEST.dat\n");
  ReadFti(Work("BRIMTEST.fti"));
  // Two records of 186 bytes, one for each area.
  EXPECT_EQ(Work("BRIMTEST.fti").size(), 2u * 186);
  // The selected area without new mail has an empty record.
  EXPECT_EQ(Work("BRIMTEST.mix").size(), 2u * 14);
  // The .inf file is 1230 bytes plus 80 for each of the two areas.
  EXPECT_EQ(Work("BRIMTEST.inf").size(), 1230u + 2 * 80);
  EXPECT_FALSE(t.dir.Exists("work/messages.dat"));
  EXPECT_EQ(LastRead(1), 2u);
  EXPECT_EQ(door.session.packetSequence, 2);
  const std::string log = ActivityLog();
  EXPECT_NE(log.find("% BlueWave Download"), std::string::npos);
  EXPECT_NE(log.find("% Result of transfer:OK"), std::string::npos);
}

// Area 1 is chosen by number with S over a socket. The BlueWave files are still built, but the
// driver fails, so area 1's last-read stays 0 and the sequence stays 1.
TEST_F(DownloadTest, BlueWaveOneAreaByNumberAndAFailedTransferGivesItBack) {
  door.session.packetType = PacketType::BlueWave;
  door.params.rootName = "BRIMTEST";
  SocketPair& c = ConnectCaller();
  c.Send("1\rYN");
  CallerReader reader(c, "Press any key...", " ");
  DownloadCommand(door, 'S');
  const std::string seen = reader.Stop();
  EXPECT_NE(seen.find("Do you want to download these messages in BlueWave format ? "), std::string::npos);
  EXPECT_NE(seen.find("It appears there was an error (FileXfer)."), std::string::npos);
  EXPECT_EQ(Work("BRIMTEST.fti").size(), 2u * 186);
  EXPECT_EQ(LastRead(1), 0u);
  EXPECT_EQ(door.session.packetSequence, 1);
}

}  // namespace
}  // namespace brim::test
