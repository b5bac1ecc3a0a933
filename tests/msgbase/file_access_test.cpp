/*
 * Tests the shared-file helpers of the message-base layer: opening and writing with retries,
 * record-sized reads and writes, byte-range locks, and operations on a file given by name. Tests
 * run either against a TestDoor over a real directory or against a FaultyDoor, whose fs field
 * injects denied opens, lock and unlock results, a free-space limit, failing writes and close
 * errors, and counts opens and created directories. Lock contention comes from a LockHolder child
 * process holding byte 0. The door's clock and console record the pauses taken and the lines
 * printed, so tests check both.
 */
#include "msgbase/file_access.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <regex>
#include <string>

#include <gtest/gtest.h>

#include "support/faulty_file_system.h"
#include "support/test_door.h"
#include "util/bytes.h"

namespace brim {
namespace {

using test::FaultyDoor;
using test::TestDoor;
using util::AsBytes;

// Counts occurrences of line followed by a newline. Each search restarts one byte past the last
// hit, and a longer line that merely ends in the text also counts: "ax\nx\n" with "x" gives 2.
int CountLines(const std::string& text, const std::string& line) {
  int n = 0;
  for (size_t at = text.find(line + "\n"); at != std::string::npos;
       at = text.find(line + "\n", at + 1))
    ++n;
  return n;
}

// Zero denials open at once with one attempt, 149 denials open on the 150th attempt, and 150
// denials fail with code 5 after 150 attempts, hence min(denied + 1, 150).
TEST(SharedFile, SharingViolationsAreRetried150Times) {
  struct Case {
    int denied;
    bool opens;
  };
  for (Case c : {Case{0, true}, Case{149, true}, Case{150, false}}) {
    FaultyDoor t;
    t.base.dir.Write("a.dat", "x");
    t.fs.denyNext = c.denied;
    SharedFile f{"a.dat", {}, 1};
    const Error err = OpenShared(t.door.store, f, 1);
    EXPECT_EQ(err.ok(), c.opens) << c.denied;
    EXPECT_EQ(err.code(), c.opens ? 0 : 5) << c.denied;
    EXPECT_EQ(t.fs.opens, std::min(c.denied + 1, 150)) << c.denied;
  }
}

// Files of the work directory are the door's own, whatever a caller's
// packet planted there: a link, to a file or to nothing, is replaced.
TEST(SharedFile, AnOwnFileIsNeverWrittenThroughALink) {
  TestDoor t;
  t.dir.Write("victim", "outside");
  // One round links to an existing file and one to a name that does not exist. The second round's
  // symlink succeeds only if nothing named MESSAGES.DAT is left after the first round's remove.
  for (const std::string target : {"victim", "planted"}) {
    ASSERT_EQ(symlink((t.dir / target).c_str(), (t.dir / "MESSAGES.DAT").c_str()), 0);
    SharedFile f;
    ASSERT_TRUE(CreateOwnFile(t.door.store, f, "messages.dat").ok()) << target;
    EXPECT_TRUE(WriteShared(t.door.store, f, AsBytes("packet")).ok());
    CloseQuiet(t.door.store, f);
    EXPECT_EQ(t.dir.Read("victim"), "outside");
    EXPECT_FALSE(t.dir.Exists("planted"));
    EXPECT_EQ(t.dir.Read("messages.dat"), "packet");
    std::remove((t.dir / "messages.dat").c_str());
  }
}

// Three denials fall inside the retry budget, so the whole write lands.
TEST(SharedFile, WriteRetriesWhileAnotherProcessHoldsTheFile) {
  FaultyDoor t;
  SharedFile f;
  ASSERT_TRUE(CreateFile(t.door.store, f, "a.dat").ok());
  t.fs.denyNext = 3;
  EXPECT_TRUE(WriteShared(t.door.store, f, AsBytes("abc")).ok());
  CloseQuiet(t.door.store, f);
  EXPECT_EQ(t.base.dir.Read("a.dat"), "abc");
}

// The record size is 12, so position 1 is byte 12. Reading into a 36-byte buffer from there finds
// one whole record plus 6 bytes, giving got = 1. From position 0 it gives 2. Writing at position 2
// starts at byte 24, covers the half record and grows the file to 36 bytes.
TEST(SharedFile, CountsAndPositionsAreInRecords) {
  TestDoor t;
  // Two whole 12-byte records and half of a third.
  t.dir.Write("idx", std::string(12, 'A') + std::string(12, 'B') + std::string(6, 'C'));
  SharedFile f{"idx", {}, 1};
  ASSERT_TRUE(OpenShared(t.door.store, f, 12).ok());
  std::vector<uint8_t> buf(36, '.');
  uint32_t got = 0;
  ASSERT_TRUE(SeekTo(t.door.store, f, 1).ok());
  ASSERT_TRUE(ReadShared(t.door.store, f, buf, got).ok());
  EXPECT_EQ(got, 1u);
  EXPECT_EQ(buf[0], 'B');
  ASSERT_TRUE(SeekTo(t.door.store, f, 0).ok());
  ASSERT_TRUE(ReadShared(t.door.store, f, buf, got).ok());
  EXPECT_EQ(got, 2u);
  ASSERT_TRUE(SeekTo(t.door.store, f, 2).ok());
  ASSERT_TRUE(WriteShared(t.door.store, f, AsBytes(std::string(12, 'Z'))).ok());
  CloseQuiet(t.door.store, f);
  EXPECT_EQ(t.dir.Read("idx").substr(24), std::string(12, 'Z'));
}

// A platform result of 0 succeeds silently, 1 prints its line yet returns 0, and 5 prints and is
// returned. A single attempt never pauses, so the clock stays at 0.
TEST(LockRegion, ResultsOfOneAttempt) {
  struct Case {
    uint16_t platform;
    uint16_t result;
    std::string line;
  };
  for (const Case& c : {Case{0, 0, ""}, Case{1, 0, "Unable to lock file 1\n"},
                        Case{5, 5, "Unable to lock file 5\n"}}) {
    FaultyDoor t;
    SharedFile f;
    ASSERT_TRUE(CreateFile(t.door.store, f, "a.sqd").ok());
    t.fs.lockResult = c.platform;
    EXPECT_EQ(LockRegion(t.door.store, f, 0, 1).code(), c.result) << c.platform;
    EXPECT_EQ(t.base.console.messages, c.line);
    EXPECT_EQ(t.base.clock.ElapsedMs(), 0);
  }
}

// The platform's unlock code is returned as is, with its own UNLOCK line.
TEST(LockRegion, UnlockFailureIsReported) {
  FaultyDoor t;
  SharedFile f;
  ASSERT_TRUE(CreateFile(t.door.store, f, "a.sqd").ok());
  t.fs.unlockResult = 1;
  EXPECT_EQ(UnlockRegion(t.door.store, f, 0, 1).code(), 1);
  EXPECT_EQ(t.base.console.messages, "Unable to UNLOCK file 1\n");
}

// Another process holds byte 0 of the file until told to let go.
class LockHolder {
 public:
  // Uses two pipes. Through ready, the child answers 'y' or 'n' for its lock attempt. On release,
  // the child blocks until the parent closes the write end, and only then exits, which drops its
  // lock.
  explicit LockHolder(const std::string& path) {
    int ready[2], release[2];
    if (pipe(ready) != 0 || pipe(release) != 0) throw std::runtime_error("pipe");
    pid_ = fork();
    if (pid_ < 0) throw std::runtime_error("fork");
    if (pid_ == 0) {
      // Only the parent may hold the write end, or the child never sees EOF.
      close(ready[0]);
      close(release[1]);
      int fd = open(path.c_str(), O_RDWR);
      struct flock fl = {};
      fl.l_type = F_WRLCK;
      fl.l_whence = SEEK_SET;
      fl.l_start = 0;
      fl.l_len = 1;
      // F_OFD_SETLK tries once without waiting. An open-file-description lock conflicts with the
      // test process's own lock attempts through another descriptor.
      char c = fcntl(fd, F_OFD_SETLK, &fl) == 0 ? 'y' : 'n';
      if (write(ready[1], &c, 1) != 1 || read(release[0], &c, 1) < 0) _exit(1);
      _exit(0);
    }
    close(ready[1]);
    close(release[0]);
    char c = 0;
    // False both when the lock was refused and when the child ended before answering, since read
    // then returns 0.
    locked_ = read(ready[0], &c, 1) == 1 && c == 'y';
    close(ready[0]);
    release_ = release[1];
  }
  // Closing release_ gives the child end of file. Waiting for it means the lock is gone once the
  // holder's scope ends, which the checks after that scope rely on.
  ~LockHolder() {
    close(release_);
    int status = 0;
    waitpid(pid_, &status, 0);
  }
  bool locked() const { return locked_; }

 private:
  pid_t pid_ = -1;
  int release_ = -1;
  bool locked_ = false;
};

// While byte 0 is held, the lock is tried 150 times with 100 ms between tries (149 pauses, 14900
// ms) and a line for each try, and then code 33 is returned. After the holder is gone, the same
// lock succeeds with no output.
TEST(LockRegion, HeldByAnotherProcessGivesUpAfter150AttemptsPausedBetween) {
  TestDoor t;
  t.dir.Write("base.sqd", "header");
  SharedFile f{"base.sqd", {}, 1};
  ASSERT_TRUE(OpenShared(t.door.store, f, 1).ok());
  {
    LockHolder holder(t.dir / "base.sqd");
    ASSERT_TRUE(holder.locked());
    EXPECT_EQ(LockRegion(t.door.store, f, 0, 1).code(), 33);
    EXPECT_EQ(t.clock.ElapsedMs(), 149 * 100);
    EXPECT_EQ(CountLines(t.console.messages, "Unable to lock file 33"), 150);
    // Bytes outside the held one are free.
    EXPECT_EQ(LockRegion(t.door.store, f, 1, 1).code(), 0);
    EXPECT_EQ(UnlockRegion(t.door.store, f, 1, 1).code(), 0);
  }
  t.console.messages.clear();
  EXPECT_EQ(LockRegion(t.door.store, f, 0, 1).code(), 0);
  EXPECT_EQ(UnlockRegion(t.door.store, f, 0, 1).code(), 0);
  EXPECT_EQ(t.console.messages, "");
}

// Lookup ignores case and finds dot files. Directories, wildcard patterns, a trailing backslash
// and the empty name all report false.
TEST(FileByName, FileExists) {
  TestDoor t;
  t.dir.Write("a.dat", "x");
  t.dir.Write(".hidden", "x");
  t.dir.MakeDir("sub");
  struct Case {
    const char* name;
    bool found;
  };
  for (Case c : {Case{"a.dat", true}, Case{"A.DAT", true}, Case{".hidden", true},
                 Case{"sub", false}, Case{"missing", false}, Case{"*.dat", false},
                 Case{"?.dat", false}, Case{"a.dat\\", false}, Case{"", false}})
    EXPECT_EQ(FileExists(t.door.store, c.name), c.found) << c.name;
}

// -1 for a missing file keeps it apart from an empty file's 0.
TEST(FileByName, FileSizeOf) {
  TestDoor t;
  t.dir.Write("a.dat", "12345");
  t.dir.Write("empty", "");
  EXPECT_EQ(FileSizeOf(t.door.store, "a.dat"), 5);
  EXPECT_EQ(FileSizeOf(t.door.store, "empty"), 0);
  EXPECT_EQ(FileSizeOf(t.door.store, "missing"), -1);
}

// With drive C mapped to the test directory, drive paths with or without a trailing backslash,
// relative forward-slash paths in other case, and both roots count. A plain file name also answers
// true here.
TEST(FileByName, DirectoryExists) {
  TestDoor t;
  t.fs->SetDrives({{'C', t.dir.path()}});
  t.dir.MakeDir("A");
  t.dir.Write("file.txt", "x");
  struct Case {
    const char* path;
    bool found;
  };
  for (Case c : {Case{"C:\\A\\", true}, Case{"C:\\A", true}, Case{"a/", true},
                 Case{"C:\\", true}, Case{"\\", true}, Case{"file.txt", true},
                 Case{"C:\\B\\", false}, Case{"", false}})
    EXPECT_EQ(DirectoryExists(t.door.store, c.path), c.found) << c.path;
}

// A missing file returns kMissing before any open. Only the bytes the file has are copied: offset
// 6 fills two and leaves the rest of the buffer as it was. At or past the end, nothing changes and
// the result is still 0.
TEST(FileByName, ReadFileAt) {
  FaultyDoor t;
  t.base.dir.Write("lastread", "ABCDEFGH");
  std::vector<uint8_t> buf(4, '.');
  EXPECT_EQ(ReadFileAt(t.door.store, "missing", buf, 0), fileerr::kMissing);
  EXPECT_EQ(t.fs.opens, 0);

  struct Case {
    uint32_t offset;
    const char* expect;
  };
  for (Case c : {Case{0, "ABCD"}, Case{4, "EFGH"}, Case{6, "GH.."}, Case{8, "...."},
                 Case{100, "...."}}) {
    std::fill(buf.begin(), buf.end(), '.');
    EXPECT_EQ(ReadFileAt(t.door.store, "LASTREAD", buf, c.offset).code(), 0) << c.offset;
    EXPECT_EQ(std::string(buf.begin(), buf.end()), c.expect) << c.offset;
  }
  EXPECT_EQ(ReadFileStart(t.door.store, "lastread", buf).code(), 0);
  EXPECT_EQ(std::string(buf.begin(), buf.end()), "ABCD");
}

// With no data, WriteFileStart creates a missing file empty but does not truncate an existing one.
// Writing past the end of a new file fills the gap with NUL bytes.
TEST(FileByName, WriteFileAt) {
  TestDoor t;
  EXPECT_EQ(WriteFileStart(t.door.store, "new", {}).code(), 0);
  EXPECT_TRUE(t.dir.Exists("new"));
  EXPECT_EQ(t.dir.Read("new"), "");

  t.dir.Write("old", "keep me");
  EXPECT_EQ(WriteFileStart(t.door.store, "old", {}).code(), 0);
  EXPECT_EQ(t.dir.Read("old"), "keep me");
  // Patching a field leaves the rest of the file alone.
  EXPECT_EQ(WriteFileAt(t.door.store, "OLD", AsBytes("ME"), 5).code(), 0);
  EXPECT_EQ(t.dir.Read("old"), "keep ME");
  EXPECT_EQ(WriteFileAt(t.door.store, "gap", AsBytes("xy"), 3).code(), 0);
  EXPECT_EQ(t.dir.Read("gap"), std::string("\0\0\0xy", 5));
}

// A missing file is created as NUL bytes. An existing one is padded with NULs up to the size, and
// a smaller size leaves it as it is.
TEST(FileByName, ExtendFile) {
  TestDoor t;
  EXPECT_EQ(ExtendFile(t.door.store, "Sql", 20000).code(), 0);
  EXPECT_EQ(t.dir.Read("Sql"), std::string(20000, '\0'));

  t.dir.Write("lr", "abc");
  EXPECT_EQ(ExtendFile(t.door.store, "lr", 10).code(), 0);
  EXPECT_EQ(t.dir.Read("lr"), std::string("abc\0\0\0\0\0\0\0", 10));
  EXPECT_EQ(ExtendFile(t.door.store, "lr", 4).code(), 0);
  EXPECT_EQ(t.dir.Read("lr").size(), 10u);
}

// Whatever fails on the way must come back as an error, never as 0.
TEST(FileByName, WriteFailuresAreReported) {
  // The same code, 112, is expected whether space runs out at once, partway (10000 of 20000 bytes
  // free), or the second write fails. A close error is passed on as its own code, 31.
  struct Case {
    const char* what;
    std::optional<uint64_t> bytesFree;
    int failFromWrite;
    uint16_t closeError;
    uint16_t expect;
  };
  for (const Case& c : {Case{"disk full at once", 0, 0, 0, 112},
                        Case{"disk full in the middle", 10000, 0, 0, 112},
                        Case{"second write fails", std::nullopt, 2, 0, 112},
                        Case{"close reports a lost write", std::nullopt, 0, 31, 31}}) {
    FaultyDoor t;
    t.fs.bytesFree = c.bytesFree;
    t.fs.failFromWrite = c.failFromWrite;
    t.fs.closeError = c.closeError;
    EXPECT_EQ(ExtendFile(t.door.store, "Sql", 20000).code(), c.expect) << c.what;
    EXPECT_EQ(WriteFileAt(t.door.store, "x", AsBytes(std::string(20, 'x')), 0).code(), c.expect) << c.what;
  }
}

// The first call passes the directory without a trailing backslash and still gets the backslash
// separator. Each name is created before the next call, so five successive names are each checked
// to be unused, and none looks like a numbered .msg file.
TEST(FileByName, TempFileNameIsUnusedAndNeverAMessageNumber) {
  TestDoor t;
  t.dir.MakeDir("area");
  t.dir.Write("area/1.msg", "");
  std::string first = TempFileName(t.door.store, "area");
  ASSERT_FALSE(first.empty());
  EXPECT_EQ(first.substr(0, 5), "area\\");
  const std::regex messageFile("[0-9]+\\.msg", std::regex::icase);
  for (int i = 0; i < 5; ++i) {
    std::string name = TempFileName(t.door.store, "area\\");
    ASSERT_EQ(name.substr(0, 5), "area\\");
    std::string file = name.substr(5);
    EXPECT_FALSE(std::regex_match(file, messageFile)) << file;
    EXPECT_FALSE(FileExists(t.door.store, name)) << name;
    ASSERT_EQ(WriteFileStart(t.door.store, name, {}).code(), 0);  // taken from now on
  }
}

// The 20000 bytes of i * 7 cycle through all byte values, NUL included. A missing source creates
// no destination. A name differing only in case counts as the same file, so the copy refuses.
TEST(FileByName, CopyFile) {
  TestDoor t;
  std::string data;
  for (int i = 0; i < 20000; ++i) data += static_cast<char>(i * 7);
  t.dir.Write("src.qwk", data);
  EXPECT_TRUE(CopyFile(t.door.store, "src.qwk", "out.qwk"));
  EXPECT_EQ(t.dir.Read("out.qwk"), data);

  EXPECT_FALSE(CopyFile(t.door.store, "missing", "never"));
  EXPECT_FALSE(t.dir.Exists("never"));
  // Copying a file onto itself must not empty it.
  EXPECT_FALSE(CopyFile(t.door.store, "src.qwk", "SRC.QWK"));
  EXPECT_EQ(t.dir.Read("src.qwk"), data);
}

// With 9000 bytes free for a 20000-byte source, the copy reports failure.
TEST(FileByName, CopyFileOntoFullDisk) {
  FaultyDoor t;
  t.base.dir.Write("src", std::string(20000, 'x'));
  t.fs.bytesFree = 9000;
  EXPECT_FALSE(CopyFile(t.door.store, "src", "dst"));
}

// Erasing matches the name in any case, and a second erase of a file that is gone returns false.
TEST(FileByName, EraseFile) {
  TestDoor t;
  t.dir.Write("a", "x");
  EXPECT_TRUE(EraseFile(t.door.store, "A"));
  EXPECT_FALSE(t.dir.Exists("a"));
  EXPECT_FALSE(EraseFile(t.door.store, "a"));
}

// Each missing component below the drive is made in order, and the drive's own directory is not. A
// path that already exists makes nothing. A component that is a plain file makes the call fail.
TEST(FileByName, MakePathNeverCreatesTheDrive) {
  FaultyDoor t;
  t.fs.SetDrives({{'C', t.base.dir / "drive"}});
  t.base.dir.MakeDir("drive");
  EXPECT_TRUE(MakePath(t.door.store, "C:\\A\\B"));
  EXPECT_EQ(t.fs.madeDirs, (std::vector<std::string>{"C:\\A", "C:\\A\\B"}));
  EXPECT_TRUE(t.base.dir.Exists("drive/A/B"));

  t.fs.madeDirs.clear();
  EXPECT_TRUE(MakePath(t.door.store, "C:\\A\\B\\"));
  EXPECT_TRUE(t.fs.madeDirs.empty());

  t.base.dir.Write("drive/file", "x");
  EXPECT_FALSE(MakePath(t.door.store, "C:\\file\\sub"));
}

}  // namespace
}  // namespace brim
