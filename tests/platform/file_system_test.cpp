// File operations, error numbers, directory search and wildcards of the
// host file system, on real files.
#include <errno.h>
#include <fcntl.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/file_system.h"
#include "support/temp_dir.h"

namespace brim::platform {
namespace {

// Each test gets a fresh temporary directory as the host file system's current directory.
class FileSystemTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs = MakeHostFileSystem(dir.path());
    // Drive C maps to the test directory and D to a directory that does not exist, so D: paths
    // exercise a drive whose root is missing.
    fs->SetDrives({{'C', dir.path()}, {'D', dir / "missing"}});
  }

  // Reads at most 4096 bytes. Read reports how many bytes it got, and the string is cut to that
  // count.
  std::string ReadAll(std::string_view name) {
    FileHandle f;
    EXPECT_EQ(fs->Open(name, kModeRead, f), fserr::kOk);
    std::string s(4096, '\0');
    size_t got = 0;
    EXPECT_EQ(fs->Read(f, s.data(), s.size(), got), fserr::kOk);
    s.resize(got);
    return s;
  }

  test::TempDir dir;
  std::unique_ptr<FileSystem> fs;
};

// Host errno values fold onto DOS error numbers. Permission-like failures become 5, a missing file
// 2, a missing directory 3, a full disk or quota 112, and an existing name 80. Lock and
// unsupported-operation failures become 1, and several unrelated errors share 31.
TEST(ErrorFromErrnoTest, MapsOntoDosNumbers) {
  const std::pair<int, uint16_t> cases[] = {
      {0, 0},          {EACCES, 5},  {EPERM, 5},   {EBUSY, 5},   {ENOLCK, 1},
      {EOPNOTSUPP, 1}, {ENOENT, 2},  {ENOTDIR, 3}, {ENOSPC, 112}, {EDQUOT, 112},
      {EEXIST, 80},    {EIO, 31},    {EISDIR, 31}, {EBADF, 31},  {EAGAIN, 31},
  };
  for (auto [err, dos] : cases) EXPECT_EQ(ErrorFromErrno(err), dos) << err;
}

// Matching follows DOS rules, not shell rules, and ignores case. "*.*" also takes names without a
// dot or starting with one, and a trailing ".*" may match no extension at all. "?" stands for
// exactly one character, and an empty pattern matches only an empty name.
TEST(WildcardMatchTest, DosRules) {
  struct Case {
    const char* pattern;
    const char* name;
    bool match;
  } cases[] = {
      {"*.*", "README", true},         {"*.*", "a.b.c", true},
      {"*.*", ".hidden", true},        {"*", "x.y", true},
      {"*.MSG", "12.msg", true},       {"*.MSG", "12.msgx", false},
      {"*.MSG", "MSG", false},         {"?.txt", "a.TXT", true},
      {"?.txt", "ab.txt", false},      {"?.txt", ".txt", false},
      {"README.*", "readme", true},    {"README.*", "README.1ST", true},
      {"READ?E.*", "READxE", true},    {"*.", "abc.", true},
      {"A*B*C", "AxxBxxC", true},      {"A*B*C", "AxxBxxCx", false},
      {"FOO", "foo", true},            {"FOO", "fooo", false},
      {"", "", true},                  {"", "x", false},
      {"LASTUS*.BBS", "lastus01.bbs", true},
  };
  for (const auto& tc : cases)
    EXPECT_EQ(WildcardMatch(tc.pattern, tc.name), tc.match) << tc.pattern << " / " << tc.name;
}

// A missing parent directory reads as file not found, but a path through a regular file reads as
// path not found. A directory cannot be opened as a file, and the access value 3 in the low bits
// of 0x43 is refused.
TEST_F(FileSystemTest, OpenErrors) {
  dir.Write("file", "x");
  dir.MakeDir("sub");
  FileHandle f;
  EXPECT_EQ(fs->Open("nothere", kModeRead, f), fserr::kNotFound);
  EXPECT_EQ(fs->Open("nodir\\x", kModeRead, f), fserr::kNotFound);
  EXPECT_EQ(fs->Open("file\\x", kModeRead, f), fserr::kPathNotFound);
  EXPECT_EQ(fs->Open("sub", kModeRead, f), fserr::kAccessDenied);
  EXPECT_EQ(fs->Open("file", 0x43, f), fserr::kInvalidAccess);
  // D: resolves to a missing directory, so open, create and append all fail there, and f never
  // opens.
  EXPECT_EQ(fs->Open("D:\\FILE", kModeRead, f), fserr::kNotFound);
  EXPECT_EQ(fs->Create("D:\\FILE", kModeReadWrite, f), fserr::kNotFound);
  EXPECT_EQ(fs->OpenAppend("D:\\LOG", f), fserr::kNotFound);
  EXPECT_FALSE(f.IsOpen());
  // Closing a handle that was never opened is a general error, not a no-op.
  EXPECT_EQ(fs->Close(f), fserr::kGeneral);
}

// Only the low access bits count. 0x10 still opens read-only and refuses a write, 0x12 opens
// read-write despite its deny-all sharing bits, and 0x41 opens write-only and refuses a read.
TEST_F(FileSystemTest, AccessBitsHonouredSharingBitsIgnored) {
  dir.Write("f", "abc");
  FileHandle reader, denyAll;
  ASSERT_EQ(fs->Open("F", 0x10, reader), fserr::kOk);   // read, deny all
  ASSERT_EQ(fs->Open("f", 0x12, denyAll), fserr::kOk);  // still opens: nothing is denied
  EXPECT_NE(fs->Write(reader, "x", 1), fserr::kOk);
  ASSERT_EQ(fs->Write(denyAll, "X", 1), fserr::kOk);
  FileHandle writer;
  ASSERT_EQ(fs->Open("f", 0x41, writer), fserr::kOk);
  char c;
  size_t got;
  EXPECT_NE(fs->Read(writer, &c, 1, got), fserr::kOk);
  EXPECT_EQ(dir.Read("f"), "Xbc");
}

// A link refused in the same step as the open leaves no moment in which
// one planted after a check is followed.
TEST_F(FileSystemTest, NoFollowRefusesALinkAndOpensAFile) {
  dir.Write("victim", "outside");
  ASSERT_EQ(symlink((dir / "victim").c_str(), (dir / "link").c_str()), 0);
  FileHandle f;
  EXPECT_EQ(fs->Create("link", kModeReadWrite | kNoFollow, f), fserr::kAccessDenied);
  EXPECT_EQ(fs->Open("link", kModeReadWrite | kNoFollow, f), fserr::kAccessDenied);
  EXPECT_EQ(dir.Read("victim"), "outside");
  EXPECT_EQ(fs->Create("plain", kModeReadWrite | kNoFollow, f), fserr::kOk);
  ASSERT_EQ(fs->Write(f, "ok", 2), fserr::kOk);
  ASSERT_EQ(fs->Close(f), fserr::kOk);
  EXPECT_EQ(dir.Read("plain"), "ok");
}

TEST_F(FileSystemTest, ReadWriteSeekSizeTruncate) {
  FileHandle f;
  ASSERT_EQ(fs->Create("data.bin", kModeReadWrite, f), fserr::kOk);
  ASSERT_EQ(fs->Write(f, "0123456789", 10), fserr::kOk);
  uint64_t pos = 0, size = 0;
  ASSERT_EQ(fs->Tell(f, pos), fserr::kOk);
  EXPECT_EQ(pos, 10u);
  ASSERT_EQ(fs->Seek(f, 8), fserr::kOk);
  char buf[8] = "-------";
  // got starts at 99, so the check proves that Read set it.
  size_t got = 99;
  ASSERT_EQ(fs->Read(f, buf, 4, got), fserr::kOk);  // a short read is no error
  EXPECT_EQ(got, 2u);
  // Only the two bytes read are overwritten; the rest of buf keeps its dashes.
  EXPECT_EQ(std::string(buf, 4), "89--");
  ASSERT_EQ(fs->Read(f, buf, 4, got), fserr::kOk);
  EXPECT_EQ(got, 0u);
  ASSERT_EQ(fs->Truncate(f, 4), fserr::kOk);
  ASSERT_EQ(fs->Size(f, size), fserr::kOk);
  EXPECT_EQ(size, 4u);
  ASSERT_EQ(fs->Close(f), fserr::kOk);
  EXPECT_FALSE(f.IsOpen());

  // Create on an existing file, found here under another spelling of its name, truncates it to
  // zero.
  ASSERT_EQ(fs->Create("DATA.BIN", kModeReadWrite, f), fserr::kOk);  // empties it
  ASSERT_EQ(fs->Size(f, size), fserr::kOk);
  EXPECT_EQ(size, 0u);
}

TEST_F(FileSystemTest, AppendsFromSeveralHandlesLandAtTheEnd) {
  // Both handles open the same log under different spellings. Each write lands at the current end,
  // so the lines come out in the order they were written.
  FileHandle a, b;
  ASSERT_EQ(fs->OpenAppend("ERROR.LOG", a), fserr::kOk);
  ASSERT_EQ(fs->OpenAppend("error.log", b), fserr::kOk);
  ASSERT_EQ(fs->Write(a, "one\n", 4), fserr::kOk);
  ASSERT_EQ(fs->Write(b, "two\n", 4), fserr::kOk);
  ASSERT_EQ(fs->Write(a, "three\n", 6), fserr::kOk);
  EXPECT_EQ(dir.Read("ERROR.LOG"), "one\ntwo\nthree\n");
}

TEST_F(FileSystemTest, WriteToAFullDeviceIsAnError) {
  FileHandle f;
  // /dev/full opens but fails every write with ENOSPC, which comes back as kDiskFull.
  ASSERT_EQ(fs->Open("/dev/full", 0x41, f), fserr::kOk);
  EXPECT_EQ(fs->Write(f, "x", 1), fserr::kDiskFull);
}

TEST_F(FileSystemTest, ShortWriteOnAFullDiskIsAnError) {
  dir.MakeDir("small");
  // Mounting needs privilege, so without it the test is skipped. The Unmount guard detaches the
  // mount even when an assertion returns early.
  if (mount("tmpfs", (dir / "small").c_str(), "tmpfs", 0, "size=64k") != 0)
    GTEST_SKIP() << "cannot mount a small tmpfs here";
  struct Unmount {
    std::string at;
    ~Unmount() { umount2(at.c_str(), MNT_DETACH); }
  } unmount{dir / "small"};
  FileHandle f;
  ASSERT_EQ(fs->Create("SMALL\\big.dat", kModeReadWrite, f), fserr::kOk);
  std::string block(200 * 1024, 'x');
  // A 200 KiB block cannot fit in a 64 KiB file system, and the partial write is reported as
  // kDiskFull rather than as success.
  EXPECT_EQ(fs->Write(f, block.data(), block.size()), fserr::kDiskFull);
  uint64_t free = 1;
  // FreeSpace reports on the current directory, hence the change into the full mount first.
  ASSERT_EQ(fs->ChangeDir("small"), fserr::kOk);
  ASSERT_EQ(fs->FreeSpace(free), fserr::kOk);
  EXPECT_EQ(free, 0u);
  fs->Close(f);
}

TEST_F(FileSystemTest, ChangeDirAndFreeSpace) {
  dir.Write("file", "x");
  dir.MakeDir("Work/Node1");
  // A missing directory, a regular file and a drive whose root is missing all give path not found,
  // and a failed change leaves CurrentDir where it was.
  EXPECT_EQ(fs->ChangeDir("missing"), fserr::kPathNotFound);
  EXPECT_EQ(fs->ChangeDir("file"), fserr::kPathNotFound);
  EXPECT_EQ(fs->ChangeDir("D:\\"), fserr::kPathNotFound);
  EXPECT_EQ(fs->CurrentDir(), dir.path());
  // Names match without regard to case, backslashes separate the parts, and a trailing backslash
  // is allowed. CurrentDir then gives the real on-disk spelling.
  ASSERT_EQ(fs->ChangeDir("WORK\\node1\\"), fserr::kOk);
  EXPECT_EQ(fs->CurrentDir(), dir / "Work/Node1");
  EXPECT_TRUE(fs->IsDirectory("."));
  EXPECT_TRUE(fs->IsDirectory("C:\\work"));
  EXPECT_FALSE(fs->IsDirectory("C:\\file"));
  uint64_t free = 0;
  ASSERT_EQ(fs->FreeSpace(free), fserr::kOk);
  EXPECT_GT(free, 0u);
}

TEST_F(FileSystemTest, DeleteAndRename) {
  dir.Write("a.txt", "A");
  dir.Write("B.TXT", "B");
  dir.Write("root.qwk", "Q");
  EXPECT_EQ(fs->Delete("nothere"), fserr::kNotFound);

  // b.txt does not exist under that spelling, but B.TXT does, so RenameNoReplace refuses.
  EXPECT_EQ(fs->RenameNoReplace("A.TXT", "b.txt"), fserr::kFileExists);  // other spelling
  EXPECT_EQ(fs->RenameNoReplace("missing", "new"), fserr::kNotFound);
  ASSERT_EQ(fs->RenameNoReplace("A.TXT", "c.txt"), fserr::kOk);
  EXPECT_EQ(dir.Read("c.txt"), "A");

  ASSERT_EQ(fs->Rename("C.TXT", "b.txt"), fserr::kOk);  // replaces B.TXT, keeps its name
  EXPECT_EQ(dir.Read("B.TXT"), "A");
  EXPECT_FALSE(dir.Exists("b.txt"));

  // Renaming a file onto another spelling of its own name changes the case.
  ASSERT_EQ(fs->Rename("root.qwk", "ROOT.QWK"), fserr::kOk);
  // RenameNoReplace also allows a change of case only, since the target is the source itself and
  // not another file.
  ASSERT_EQ(fs->RenameNoReplace("B.TXT", "b.Txt"), fserr::kOk);
  std::vector<std::string> names;
  for (auto& e : std::filesystem::directory_iterator(dir.path()))
    names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"ROOT.QWK", "b.Txt"}));
  // Delete finds ROOT.QWK under yet another spelling.
  ASSERT_EQ(fs->Delete("root.QWK"), fserr::kOk);
  EXPECT_FALSE(dir.Exists("ROOT.QWK"));
}

// Fills the directory with plain, dotted, hidden and extensionless files, two directories, and
// message files under Area to search through.
class SearchTest : public FileSystemTest {
 protected:
  void SetUp() override {
    FileSystemTest::SetUp();
    for (const char* n : {"a.txt", "B.TXT", "README", ".hidden", "x.y.z", "Area/1.MSG",
                          "Area/2.msg", "Area/10.MSG", "Area/LastRead"})
      dir.Write(n, "12345");
    dir.MakeDir("sub");
  }

  // Collects only the names, in the order Search returned them, so the expected lists also check
  // that order.
  std::vector<std::string> Names(std::string_view pattern, uint8_t mask) const {
    std::vector<std::string> names;
    for (const auto& e : fs->Search(pattern, mask)) names.push_back(e.name);
    return names;
  }
};

// Mask 0 returns plain files only. kHidden adds the dot file, kDirectory adds the directories, and
// kAny adds both. A pattern may carry a drive and a directory, and names come back in their
// on-disk spelling. Read-only in the mask does not exclude a writable file, and a pattern ending
// in a separator finds nothing.
TEST_F(SearchTest, PatternsAndAttributeMasks) {
  using V = std::vector<std::string>;
  struct Case {
    const char* pattern;
    uint8_t mask;
    V names;
  } cases[] = {
      {"*.*", 0, {"B.TXT", "README", "a.txt", "x.y.z"}},
      {"*.*", attr::kAny, {".hidden", "Area", "B.TXT", "README", "a.txt", "sub", "x.y.z"}},
      {"*.*", attr::kHidden, {".hidden", "B.TXT", "README", "a.txt", "x.y.z"}},
      {"*.*", attr::kDirectory, {"Area", "B.TXT", "README", "a.txt", "sub", "x.y.z"}},
      {"*.txt", 0, {"B.TXT", "a.txt"}},
      {"?.TXT", 0, {"B.TXT", "a.txt"}},
      {"readme.*", 0, {"README"}},
      {"readme", 0, {"README"}},
      {"C:\\AREA\\*.MSG", 0, {"1.MSG", "10.MSG", "2.msg"}},
      {"area/lastread", attr::kReadOnly | attr::kHidden, {"LastRead"}},
      {"SUB", 0, {}},
      {"SUB", attr::kDirectory, {"sub"}},
      {"missing\\*.*", attr::kAny, {}},
      {"D:\\*.*", attr::kAny, {}},
      {"nothing", attr::kAny, {}},
      {"area\\", attr::kAny, {}},
  };
  for (const auto& tc : cases) EXPECT_EQ(Names(tc.pattern, tc.mask), tc.names) << tc.pattern;
}

// Directories report size 0 and files their five bytes, and no entry is marked as a system file.
TEST_F(SearchTest, EntriesCarryAttributesAndSizes) {
  for (const auto& e : fs->Search("*", attr::kAny)) {
    SCOPED_TRACE(e.name);
    const bool isDir = e.name == "sub" || e.name == "Area";
    EXPECT_EQ((e.attributes & attr::kDirectory) != 0, isDir);
    EXPECT_EQ((e.attributes & attr::kHidden) != 0, e.name == ".hidden");
    EXPECT_EQ(e.attributes & attr::kSystem, 0);
    EXPECT_EQ(e.size, isDir ? 0u : 5u);
  }
}

// Read-only means the door may not write the file; root may write anything,
// so the check runs as an unprivileged user in a child process.
TEST_F(SearchTest, ReadOnlyIsWhatTheDoorMayNotWrite) {
  namespace sfs = std::filesystem;
  dir.Write("perm/ro.txt", "x");
  dir.Write("perm/rw.txt", "x");
  sfs::permissions(dir / "perm/ro.txt", sfs::perms::owner_read | sfs::perms::others_read);
  sfs::permissions(dir / "perm/rw.txt", sfs::perms::all);
  // The directory itself is opened to everyone, so the unprivileged child can reach the files.
  sfs::permissions(dir.path(), sfs::perms::all);
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    // A root test process drops to an unprivileged group and user before searching, and exits with
    // 90 if it cannot. The group goes first, because after setuid the process could no longer
    // change it.
    if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(90);
    auto found = fs->Search("PERM\\*.TXT", 0);
    if (found.size() != 2) _exit(2);
    // Exit 2 means the count was wrong, and 1 means the attributes were. ro.txt is expected first,
    // with exactly kReadOnly, and rw.txt second, with no attribute bits.
    _exit(found[0].attributes == attr::kReadOnly && found[1].attributes == 0 ? 0 : 1);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace
}  // namespace brim::platform
