#include "door/logs.h"

#include <gtest/gtest.h>

#include <string>

#include "door/runtime_fixture.h"

namespace brim::test {
namespace {

const std::string kRule = "\xF9-" + std::string(74, '\xC4') + "-\xF9";

TEST(ActivityLog, HeaderOnceThenOneLinePerEntry) {
  TestDoor t;
  t.door.caller.node = 12;
  LogLine(t.door.term, "Picked Protocol");
  LogLine(t.door.term, "QWK Download");
  EXPECT_EQ(t.dir.Read("Brim12.LOG"), kRule + "\r\n  Generic Door log file\r\n  [Created 03/05/00]\r\n" +
                                          kRule + "\r\n\r\n% Picked Protocol\r\n% QWK Download\r\n");
}

// Held open through an import, the log reads as if every line had opened
// it; a nested hold keeps the outer one's file, and the log is closed when
// the outermost ends.
TEST(ActivityLog, HeldOpenWritesTheSameBytes) {
  TestDoor t;
  t.door.caller.node = 12;
  {
    const ActivityLogHeldOpen held(t.door.term);
    LogLine(t.door.term, "Posted one");
    {
      const ActivityLogHeldOpen nested(t.door.term);
      LogLine(t.door.term, "Posted two");
    }
    EXPECT_TRUE(t.door.term.activityLog.IsOpen());
    LogLine(t.door.term, "Posted three");
  }
  EXPECT_FALSE(t.door.term.activityLog.IsOpen());
  LogLine(t.door.term, "Summary");
  EXPECT_EQ(t.dir.Read("Brim12.LOG"),
            kRule + "\r\n  Generic Door log file\r\n  [Created 03/05/00]\r\n" + kRule +
                "\r\n\r\n% Posted one\r\n% Posted two\r\n% Posted three\r\n% Summary\r\n");
}

TEST(ActivityLog, InTheLogDirectoryAndCutTo255) {
  TestDoor t;
  t.dir.MakeDir("logs");
  t.door.config.LogPath = "logs\\";
  t.door.config.LogFile = "Node";
  t.dir.Write("logs/Node1.LOG", "existing\r\n");
  LogLine(t.door.term, std::string(300, 'x'));
  EXPECT_EQ(t.dir.Read("logs/Node1.LOG"), "existing\r\n% " + std::string(253, 'x') + "\r\n");
}

TEST(ActivityLog, MissingDirectoryGivesUpAfter5000Attempts) {
  TestDoor t;
  t.door.config.LogPath = "nowhere\\";
  EXPECT_EQ(ExitCodeOf([&] { LogLine(t.door.term, "lost"); }), 0);
  EXPECT_EQ(t.console.messages, "Error accessing file!\n");
  EXPECT_EQ(t.clock.ElapsedMs(), 4999);  // 1 ms between attempts
  EXPECT_EQ(t.door.term.screen.RowText(1).substr(0, 22), "Error accessing file! ");
}

TEST(ErrorLog, EntriesAndHeader) {
  TestDoor t;
  t.door.caller.node = 3;
  ErrorLog(t.door.term, "Unable to open area", 255, false);
  EXPECT_EQ(t.door.term.rt.errorLevel, 255);
  EXPECT_EQ(ExitCodeOf([&] { ErrorLog(t.door.term, "Access file damaged", 254, true); }), 254);
  const std::string header = std::string(79, '\xC4') + "\r\n Error Log\r\n" +
                             std::string(9, '\xC4') + "\xC2" + std::string(69, '\xC4') + "\r\n";
  EXPECT_EQ(t.dir.Read("ERROR.LOG"),
            header + "Date: 03-05-00\r\nError Node: 3\r\nUnable to open area\r\n" +
                "Date: 03-05-00\r\nError Node: 3\r\nAccess file damaged\r\n"
                "Exiting At ErrorLevel 254\r\n");
  // The fatal message alone on the local screen, in light red; nothing to the caller.
  EXPECT_EQ(t.door.term.screen.RowText(1).substr(0, 20), "Access file damaged ");
  EXPECT_EQ(t.door.term.screen.At(1, 1).attr, 12);
  EXPECT_EQ(t.door.term.screen.Attribute(), 7);
}

TEST(ErrorLog, ExistingFileGetsNoHeader) {
  TestDoor t;
  SocketPair& caller = t.ConnectCaller();
  t.dir.Write("ERROR.LOG", "old\r\n");
  EXPECT_EQ(ExitCodeOf([&] { ErrorLog(t.door.term, "fatal", 255, true); }), 255);
  EXPECT_EQ(t.dir.Read("ERROR.LOG"),
            "old\r\nDate: 03-05-00\r\nError Node: 1\r\nfatal\r\nExiting At ErrorLevel 255\r\n");
  EXPECT_EQ(caller.Receive(), "");
}

// The next session empties the work directory: entries made while it is
// current go to the start directory's log all the same.
TEST(ErrorLog, IsTheStartDirectorysWhateverDirectoryIsCurrent) {
  TestDoor t;
  t.door.session.startDir = t.fs->CurrentDir();
  t.dir.MakeDir("work.1");
  ASSERT_EQ(t.fs->ChangeDir("work.1"), 0);
  t.dir.Write("ERROR.LOG", "old\r\n");
  ErrorLog(t.door.term, "Could not post", 255, false);
  EXPECT_EQ(t.dir.Read("ERROR.LOG"), "old\r\nDate: 03-05-00\r\nError Node: 1\r\nCould not post\r\n");
  EXPECT_FALSE(t.dir.Exists("work.1/ERROR.LOG"));
}

}  // namespace
}  // namespace brim::test
