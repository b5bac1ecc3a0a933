// Trees the door owns but callers fill: removed and measured without ever
// following a link, whatever rights and depth the archive gave them.
#include "platform/work_tree.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

#include "platform/file_system.h"
#include "support/temp_dir.h"

namespace brim::platform {
namespace {

namespace fs = std::filesystem;

class WorkTreeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // outside/victim must survive every removal; only links inside tree lead to it.
    dir.MakeDir("tree");
    dir.MakeDir("outside");
    dir.Write("outside/victim", "outside data");
  }
  // A tree as a hostile packet leaves it.
  void FillTree() {
    dir.Write("tree/plain", "12345");
    dir.Write("tree/.junk", std::string(3000, 'j'));
    dir.MakeDir("tree/ROOT.QWK");
    dir.Write("tree/ROOT.QWK/x", "x");
    dir.MakeDir("tree/closed");
    dir.MakeDir("tree/closed/deeper");
    dir.Write("tree/closed/deeper/file", "x");
    // The file is written before deeper loses all rights, and closed is set to 0500 last, since
    // 0500 forbids adding entries. The removal must still get through both.
    chmod((dir / "tree/closed/deeper").c_str(), 0);
    chmod((dir / "tree/closed").c_str(), 0500);
    // Three links: one to a file outside, one to a directory outside, and one dangling.
    fs::create_symlink(dir / "outside/victim", dir / "tree/messages.dat");
    fs::create_symlink(dir / "outside", dir / "tree/outdir");
    fs::create_symlink("/nonexistent/dangling", dir / "tree/control.dat");
  }
  std::string Outside() const { return dir.Read("outside/victim"); }

  test::TempDir dir;
  std::unique_ptr<FileSystem> files = MakeHostFileSystem(dir.path());
};

TEST_F(WorkTreeTest, EmptyDirectoryRemovesEveryKindOfEntryButFollowsNoLink) {
  FillTree();
  // The tree ends up empty, even the directories without rights, while the victim's name and
  // contents stay as they were.
  EXPECT_TRUE(EmptyDirectory(*files, "tree"));
  EXPECT_TRUE(fs::is_empty(dir / "tree"));
  EXPECT_EQ(Outside(), "outside data");
  EXPECT_TRUE(dir.Exists("outside/victim"));
}

TEST_F(WorkTreeTest, RemoveTreeTakesTheDirectoryItselfAndNeverGoesThroughALink) {
  FillTree();
  EXPECT_TRUE(RemoveTree(*files, "tree/outdir"));  // a link: removed as a name
  EXPECT_TRUE(dir.Exists("outside/victim"));
  EXPECT_TRUE(RemoveTree(*files, "tree"));
  EXPECT_FALSE(dir.Exists("tree"));
  EXPECT_EQ(Outside(), "outside data");
  // The tree is gone, so removing it a second time reports false.
  EXPECT_FALSE(RemoveTree(*files, "tree"));
}

// An unarchiver can nest directories as deep as its names reach; the walk
// holds one of them open at a time.
TEST_F(WorkTreeTest, DeeperThanTheDoorCouldHoldDirectoriesOpen) {
  // The nesting is built with mkdirat and openat, so only one descriptor is held at each step.
  int fd = open((dir / "tree").c_str(), O_RDONLY | O_DIRECTORY);
  for (int i = 0; i < 1500 && fd >= 0; ++i) {
    ASSERT_EQ(mkdirat(fd, "d", 0700), 0);
    const int child = openat(fd, "d", O_RDONLY | O_DIRECTORY);
    close(fd);
    fd = child;
  }
  ASSERT_GE(fd, 0);
  const int file = openat(fd, "bottom", O_WRONLY | O_CREAT, 0600);
  ASSERT_EQ(write(file, "x", 1), 1);
  close(file);
  close(fd);
  // The only file data is one byte, so a total above 1500 shows that each nested directory counts
  // toward it.
  EXPECT_GT(TreeBytes(*files, "tree"), 1500u);
  EXPECT_TRUE(EmptyDirectory(*files, "tree"));
  EXPECT_TRUE(fs::is_empty(dir / "tree"));
}

TEST_F(WorkTreeTest, TreeBytesCountsWhatIsInTheTreeNotWhatLinksPointAt) {
  dir.Write("outside/huge", std::string(1 << 20, 'h'));
  fs::create_symlink(dir / "outside/huge", dir / "tree/link");
  const uint64_t linkOnly = TreeBytes(*files, "tree");
  // The 1 MiB target would push the total far past 8192 if the link were followed.
  EXPECT_LT(linkOnly, 8192u);
  dir.MakeDir("tree/sub");
  dir.Write("tree/sub/data", std::string(100000, 'd'));
  EXPECT_GE(TreeBytes(*files, "tree"), linkOnly + 100000);
  // A missing tree counts as 0 bytes.
  EXPECT_EQ(TreeBytes(*files, "missing"), 0u);
}

TEST_F(WorkTreeTest, FreshDirectoriesArePrivateAndNeverReused) {
  std::set<std::string> names;
  for (int i = 0; i < 3; ++i) {
    // Each call must give a new name starting with the prefix. lstat checks that the name is a
    // real directory, not a link, with mode 0700.
    const std::string name = MakeFreshDirectory(*files, dir.path(), "reply-");
    ASSERT_EQ(name.rfind("reply-", 0), 0u) << name;
    EXPECT_TRUE(names.insert(name).second);
    struct stat st;
    ASSERT_EQ(lstat((dir / name).c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    EXPECT_EQ(st.st_mode & 0777, 0700u);
  }
  // Under a missing parent no directory can be made, and the result is an empty name.
  EXPECT_EQ(MakeFreshDirectory(*files, dir / "missing", "reply-"), "");
}

}  // namespace
}  // namespace brim::platform
