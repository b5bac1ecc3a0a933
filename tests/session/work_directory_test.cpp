/*
 * Tests how the door derives, creates and enters its per-node work directory, how
 * CleanWorkDirectory empties it and returns to the start directory, and how Shutdown behaves when
 * either directory has vanished. WorkDoor keeps the debug trace and activity log in "logs", apart
 * from "start", so a test can delete either working directory and still read them. The work
 * directory name is the configured path plus "." and the node number. Fatal cases are observed
 * through the exit code that ExitCodeOf reports, together with trace, log and ERROR.LOG contents.
 */
#include "session/work_directory.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "bbs/user_settings.h"
#include "door/debug_trace.h"
#include "session/door_trace.h"
#include "session/session_flow.h"
#include "support/door_loaders.h"
#include "support/exit_code.h"
#include "support/faulty_file_system.h"
#include "support/test_door.h"

namespace brim {
namespace {

using test::ExitCodeOf;

// A door in a start directory of its own ("start") beside a directory for
// its trace and logs ("logs"), so that either may go away.
struct WorkDoor {
  // Order matters here: the trace is opened while "logs" is current, because it goes into the
  // current directory. Only afterwards does the door move to "start", whose path becomes the start
  // directory. The backslash in the configured path is kept in workDir but maps to a "/" on disk.
  WorkDoor() {
    t.dir.MakeDir("start");
    t.dir.MakeDir("logs");
    t.door.config.LogPath = t.dir / "logs/";
    t.door.config.WorkDirectory = t.dir / "start\\work";
    t.door.config.Debug = true;
    t.fs->ChangeDir(t.dir / "logs");
    OpenDebugTrace(t.door);
    t.fs->ChangeDir(t.dir / "start");
    t.door.session.startDir = t.fs->CurrentDir();
  }
  std::string Trace() const { return t.dir.Read("logs/debug.txt"); }
  // An empty string when no activity log was written, as some tests expect.
  std::string Log() const { return t.dir.Exists("logs/Brim1.LOG") ? t.dir.Read("logs/Brim1.LOG") : ""; }

  test::TestDoor t;
};

// For node 3, "start\\work" becomes workDir "…start\\work.3", which is entered as start/work.3,
// and the trace records the name in its backslash form.
TEST(WorkDirectory, OnePerNode) {
  for (uint8_t node : {1, 3, 12}) {
    WorkDoor w;
    w.t.door.caller.node = node;
    EnterWorkDirectory(w.t.door);
    const std::string name = "start/work." + std::to_string(node);
    EXPECT_EQ(w.t.door.session.workDir, w.t.dir / "start\\work." + std::to_string(node));
    EXPECT_EQ(w.t.fs->CurrentDir(), w.t.dir / name);
    EXPECT_NE(w.Trace().find("work dir is " + w.t.door.session.workDir + "\r\n"), std::string::npos);
  }
}

// With C: mapped to "start", "C:\\DOOR\\WORK" on node 3 stays "C:\\DOOR\\WORK.3" in workDir but is
// entered as start/DOOR/WORK.3.
TEST(WorkDirectory, DosNamesThroughTheDriveTable) {
  WorkDoor w;
  w.t.dir.MakeDir("start/DOOR");
  w.t.fs->SetDrives({{'C', w.t.dir / "start"}});
  w.t.door.config.WorkDirectory = "C:\\DOOR\\WORK";
  w.t.door.caller.node = 3;
  EnterWorkDirectory(w.t.door);
  EXPECT_EQ(w.t.door.session.workDir, "C:\\DOOR\\WORK.3");
  EXPECT_EQ(w.t.fs->CurrentDir(), w.t.dir / "start/DOOR/WORK.3");
}

// The parent "missing" does not exist, so the directory cannot be made. The door stays in "start"
// and writes no ERROR.LOG there.
TEST(WorkDirectory, ThatCannotBeMadeLeavesTheDoorInTheStartDirectory) {
  WorkDoor w;
  w.t.door.config.WorkDirectory = w.t.dir / "missing/work";
  EXPECT_EQ(ExitCodeOf([&] { EnterWorkDirectory(w.t.door); }), -1);
  EXPECT_EQ(w.t.fs->CurrentDir(), w.t.dir / "start");
  EXPECT_FALSE(w.t.dir.Exists("start/ERROR.LOG"));
}

// A file system on which a new directory can be made but not entered.
class NoEntryFileSystem : public test::FaultyFileSystem {
 public:
  using FaultyFileSystem::FaultyFileSystem;
  // Any path ending in ".1" is refused, which covers the work directory on node 1, the node these
  // tests use by default.
  uint16_t ChangeDir(std::string_view dir) override {
    if (dir.ends_with(".1")) return platform::fserr::kAccessDenied;
    return FaultyFileSystem::ChangeDir(dir);
  }
};

// A Platform is built around the faulty file system so that only ChangeDir differs. The directory
// is still created, the exit code is 255, and ERROR.LOG is written in the test directory.
TEST(WorkDirectory, MadeButNotEnterableIsFatal) {
  test::TestDoor t;
  NoEntryFileSystem fs(*t.fs);
  platform::Platform services{fs, t.clock, t.console, *t.processes, t.env, t.services.openPort};
  Door door(services);
  door.config.WorkDirectory = t.dir / "work";
  EXPECT_EQ(ExitCodeOf([&] { EnterWorkDirectory(door); }), 255);
  EXPECT_TRUE(t.dir.Exists("work.1"));
  EXPECT_NE(t.dir.Read("ERROR.LOG").find("Error changing to work dir \r\nExiting At ErrorLevel 255"),
            std::string::npos);
}

// The work directory holds a read-only file, a hidden file, a name with a space, a subdirectory,
// an unenterable directory and three symlinks. Removing each link must leave its target untouched,
// and the dangling link must not create "nowhere".
TEST(CleanWorkDirectory, RemovesEverythingAndFollowsNoLink) {
  WorkDoor w;
  EnterWorkDirectory(w.t.door);
  for (const char* name : {"BRIMDEMO.QWK", "messages.dat", "qwklist", "noext", "a b.txt", ".junk"})
    w.t.dir.Write(std::string("start/work.1/") + name, "x");
  std::filesystem::permissions(w.t.dir / "start/work.1/qwklist", std::filesystem::perms::owner_read);
  // What callers' packets leave: a directory named like the next packet,
  // one the door may not enter, and links to outside, dangling or not.
  w.t.dir.MakeDir("start/work.1/BRIMDEMO.QW2");
  w.t.dir.Write("start/work.1/BRIMDEMO.QW2/x", "x");
  w.t.dir.MakeDir("start/work.1/.locked");
  w.t.dir.Write("start/work.1/.locked/inner", "x");
  std::filesystem::permissions(w.t.dir / "start/work.1/.locked", std::filesystem::perms::none);
  w.t.dir.MakeDir("victim");
  w.t.dir.Write("victim/file", "keep");
  std::filesystem::create_symlink(w.t.dir / "victim/file", w.t.dir / "start/work.1/link");
  std::filesystem::create_symlink(w.t.dir / "victim", w.t.dir / "start/work.1/dirlink");
  std::filesystem::create_symlink(w.t.dir / "nowhere/x", w.t.dir / "start/work.1/BRIMDEMO.mo1");
  w.t.dir.Write("start/keep.me", "x");

  CleanWorkDirectory(w.t.door);
  EXPECT_TRUE(std::filesystem::is_empty(w.t.dir / "start/work.1"));
  EXPECT_EQ(w.t.dir.Read("victim/file"), "keep");
  EXPECT_TRUE(w.t.dir.Exists("start/keep.me"));
  EXPECT_FALSE(w.t.dir.Exists("nowhere"));
  EXPECT_EQ(w.t.fs->CurrentDir(), w.t.dir / "start");
  EXPECT_NE(w.Log().find("% Cleaning work directory\r\n"), std::string::npos);
}

TEST(CleanWorkDirectory, WithoutAWorkDirectoryNothingIsDeleted) {
  WorkDoor w;
  // workDir names a directory that does not exist. The failure is error 3 in the trace, nothing in
  // "start" is removed, and nothing reaches the activity log.
  w.t.door.session.workDir = w.t.dir / "start\\gone.1";
  w.t.dir.Write("start/keep.me", "x");
  EXPECT_EQ(ExitCodeOf([&] { CleanWorkDirectory(w.t.door); }), -1);
  EXPECT_TRUE(w.t.dir.Exists("start/keep.me"));
  EXPECT_NE(w.Trace().find("error 3 changing to work dir!!!\r\n"), std::string::npos);
  EXPECT_EQ(w.Log(), "");
}

TEST(CleanWorkDirectory, StartDirectoryGoneEndsWith250) {
  WorkDoor w;
  // With the work directory outside "start", deleting "start" leaves work.1 in place. Cleaning
  // still empties it, then fails to return and ends with 250.
  w.t.door.config.WorkDirectory = w.t.dir / "work";  // outside the start directory
  EnterWorkDirectory(w.t.door);
  w.t.dir.Write("work.1/BRIMDEMO.QWK", "x");
  std::filesystem::remove_all(w.t.dir / "start");
  EXPECT_EQ(ExitCodeOf([&] { CleanWorkDirectory(w.t.door); }), 250);
  EXPECT_FALSE(w.t.dir.Exists("work.1/BRIMDEMO.QWK"));
  EXPECT_NE(w.Trace().find("Error changing to main dir!!\r\n"), std::string::npos);
}

// The shutdown when a directory vanished while the door ran.
TEST(Shutdown, StartDirectoryGone) {
  WorkDoor w;
  w.t.door.config.WorkDirectory = w.t.dir / "work";
  EnterWorkDirectory(w.t.door);
  // Giving the user a record index makes Shutdown try to reset the user file, which fails with
  // "start" gone.
  w.t.door.session.userRecordIndex = 0;
  w.t.door.user.name = "SYSOP";
  std::filesystem::remove_all(w.t.dir / "start");
  EXPECT_EQ(ExitCodeOf([&] { Shutdown(w.t.door); }), 250);
  // The settings file is not made in the work directory instead.
  EXPECT_FALSE(w.t.dir.Exists("work.1/brimuser.dat"));
  EXPECT_NE(w.Trace().find("could not reset userfile\r\n"), std::string::npos);
  EXPECT_NE(w.Log().find("% END\r\n"), std::string::npos);
}

TEST(Shutdown, WorkDirectoryGone) {
  WorkDoor w;
  w.t.door.user.name = "SYSOP";
  test::LoadSettings(w.t.door);
  w.t.door.user.protocol = 2;
  EnterWorkDirectory(w.t.door);
  std::filesystem::remove_all(w.t.dir / "start/work.1");
  EXPECT_EQ(ExitCodeOf([&] { Shutdown(w.t.door); }), -1);
  EXPECT_EQ(w.t.fs->CurrentDir(), w.t.dir / "start");
  // The protocol set to 2 above is expected at byte 492 of the settings written back in "start".
  EXPECT_EQ(static_cast<uint8_t>(w.t.dir.Read("start/brimuser.dat")[492]), 2);
  EXPECT_NE(w.Trace().find("changing to work dir!!!\r\n"), std::string::npos);
}

}  // namespace
}  // namespace brim
