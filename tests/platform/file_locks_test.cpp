// Region locks between real processes.
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <functional>

#include "platform/file_system.h"
#include "support/temp_dir.h"

namespace brim::platform {
namespace {

class FileLockTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir.Write("area.sqd", std::string(64, '\0'));
    fs = MakeHostFileSystem(dir.path());
    ASSERT_EQ(fs->Open("AREA.SQD", kModeReadWrite, held), fserr::kOk);
  }

  // What another process gets for one lock attempt on the same file.
  int LockInOtherProcess(uint64_t offset, uint64_t length) {
    // The child opens its own handle and exits with LockRegion's result as its status. A status of
    // 200 means the open itself failed, and -1 here means the child did not exit normally. Being a
    // separate process, the child meets the parent's locks as any other process would.
    pid_t pid = fork();
    if (pid == 0) {
      FileHandle f;
      if (fs->Open("area.sqd", kModeReadWrite, f) != fserr::kOk) _exit(200);
      _exit(fs->LockRegion(f, offset, length));
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  test::TempDir dir;
  std::unique_ptr<FileSystem> fs;
  FileHandle held;
};

// Any range that overlaps byte 0, such as 0 for 10, conflicts, while byte 1 alone is free.
// Unlocking then frees byte 0 for the other process.
TEST_F(FileLockTest, AnotherProcessContendingForTheByteGets33) {
  ASSERT_EQ(fs->LockRegion(held, 0, 1), fserr::kOk);
  EXPECT_EQ(LockInOtherProcess(0, 1), fserr::kLockViolation);
  EXPECT_EQ(LockInOtherProcess(0, 10), fserr::kLockViolation);
  EXPECT_EQ(LockInOtherProcess(1, 1), fserr::kOk);
  ASSERT_EQ(fs->UnlockRegion(held, 0, 1), fserr::kOk);
  EXPECT_EQ(LockInOtherProcess(0, 1), fserr::kOk);
}

// Classic POSIX record locks are dropped when a process closes any descriptor of the file. Here,
// closing the second handle leaves held's lock in force, and only closing held itself releases it.
TEST_F(FileLockTest, ClosingAnotherDescriptorOfTheFileKeepsTheLock) {
  ASSERT_EQ(fs->LockRegion(held, 0, 1), fserr::kOk);
  FileHandle again;
  ASSERT_EQ(fs->Open("area.sqd", kModeRead, again), fserr::kOk);
  ASSERT_EQ(fs->Close(again), fserr::kOk);
  EXPECT_EQ(LockInOtherProcess(0, 1), fserr::kLockViolation);
  ASSERT_EQ(fs->Close(held), fserr::kOk);  // closing the holder releases it
  EXPECT_EQ(LockInOtherProcess(0, 1), fserr::kOk);
}

// Locks belong to the handle, not the process. A second handle in the same process is refused, the
// holder relocking its own byte succeeds, and a zero-length range overlaps nothing.
TEST_F(FileLockTest, TwoHandlesInOneProcessExcludeEachOther) {
  FileHandle second;
  ASSERT_EQ(fs->Open("area.sqd", kModeReadWrite, second), fserr::kOk);
  ASSERT_EQ(fs->LockRegion(held, 0, 1), fserr::kOk);
  EXPECT_EQ(fs->LockRegion(second, 0, 1), fserr::kLockViolation);
  EXPECT_EQ(fs->LockRegion(held, 0, 1), fserr::kOk);  // the holder may lock again
  EXPECT_EQ(fs->LockRegion(second, 0, 0), fserr::kOk);  // no bytes, no conflict
}

// The child takes a plain fcntl write lock on byte 0, as another program might, reports through
// ready, and then waits on done. The parent therefore tests while the lock is surely held. Once
// the child exits its lock is gone, and byte 0 can be taken.
TEST_F(FileLockTest, ClassicRecordLockOfAnotherToolConflicts) {
  int ready[2], done[2];
  ASSERT_EQ(pipe(ready), 0);
  ASSERT_EQ(pipe(done), 0);
  pid_t pid = fork();
  if (pid == 0) {
    int fd = open((dir / "area.sqd").c_str(), O_RDWR);
    struct flock fl {};
    fl.l_type = F_WRLCK;
    fl.l_whence = SEEK_SET;
    fl.l_len = 1;
    char c = fcntl(fd, F_SETLK, &fl) == 0 ? 'y' : 'n';
    (void)!write(ready[1], &c, 1);
    (void)!read(done[0], &c, 1);
    _exit(0);
  }
  char c = 0;
  ASSERT_EQ(read(ready[0], &c, 1), 1);
  ASSERT_EQ(c, 'y');
  EXPECT_EQ(fs->LockRegion(held, 0, 1), fserr::kLockViolation);
  EXPECT_EQ(fs->LockRegion(held, 1, 1), fserr::kOk);
  (void)!write(done[1], "x", 1);
  waitpid(pid, nullptr, 0);
  EXPECT_EQ(fs->LockRegion(held, 0, 1), fserr::kOk);
  for (int fd : {ready[0], ready[1], done[0], done[1]}) close(fd);
}

}  // namespace
}  // namespace brim::platform
