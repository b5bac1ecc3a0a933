// Several processes commit to one Squish base at the same time, each with a
// door of its own on the real file system and the real clock, as nodes of a
// BBS do.
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "msgbase/squish_base.h"
#include "platform/platform.h"
#include "session/door_context.h"
#include "squish_check.h"
#include "squish_fixture.h"
#include "support/temp_dir.h"

namespace brim::test {
namespace {

constexpr int kProcesses = 4;
constexpr int kMessagesEach = 40;

// Runs in the child: commits its messages, deleting one now and then so
// that frames are reused under contention. The exit code tells the parent
// how it went.
int Node(const std::string& dir, int node) {
  auto fs = platform::MakeHostFileSystem(dir);
  auto clock = platform::MakeSystemClock();
  platform::MemoryConsole console;
  auto processes = platform::MakeHostProcesses();
  platform::FixedEnvironment env("/usr/bin:/bin", {});
  platform::Platform services{*fs, *clock, console, *processes, env,
                              [](uint32_t) { return nullptr; }};
  Door door(services);
  SquishBase base(door.store);
  base.SetBasePath("area");
  if (!base.OpenBase().ok()) return 10;
  for (int i = 0; i < kMessagesEach; ++i) {
    PostArgs a;
    a.to = "Node " + std::to_string(node);
    a.text = "node " + std::to_string(node) + " message " + std::to_string(i) + "\r" +
             std::string(static_cast<size_t>(20 * (i % 7)), 'x');
    if (!PostMessage(base, a).ok()) return 11;
    if (i % 10 == 9) {
      // Now and then the message just posted goes again.
      base.SeekFrom(base.MessageNumber());
      base.DeleteMessage();
    }
  }
  Ignore(base.CloseBase());
  return 0;
}

TEST(SquishSharing, ConcurrentCommitsFromSeveralProcesses) {
  TempDir dir;
  {
    TestDoor t;
    SquishBase b(t.door.store);
    b.SetBasePath(dir / "area");
    ASSERT_EQ(b.CreateBase(0, 0), Error{});
  }
  std::vector<pid_t> children;
  for (int n = 0; n < kProcesses; ++n) {
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) _exit(Node(dir.path(), n));
    children.push_back(pid);
  }
  for (pid_t pid : children) {
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
  }

  EXPECT_EQ(CheckSquishBase(dir.Read("area.SQD"), dir.Read("area.SQI")),
            std::vector<std::string>{});
  TestDoor t;
  SquishBase b(t.door.store);
  b.SetBasePath(dir / "area");
  ASSERT_EQ(b.OpenBase(), Error{});
  std::map<std::string, int> seen;
  int32_t lastId = 0;
  for (b.SeekFrom(1); b.AtMessage(); b.SeekNext()) {
    EXPECT_GT(b.MessageNumber(), lastId);
    lastId = b.MessageNumber();
    b.ReadHeader();
    b.RewindText();
    ++seen[b.ReadLine(78)];
  }
  // Every tenth message of each node was deleted by that node.
  const int kept = kProcesses * (kMessagesEach - kMessagesEach / 10);
  EXPECT_EQ(b.MessageCount(), kept);
  EXPECT_EQ(b.HighestNumber(), kProcesses * kMessagesEach);
  EXPECT_EQ(seen.size(), static_cast<size_t>(kept));
  for (int n = 0; n < kProcesses; ++n) {
    for (int i = 0; i < kMessagesEach; ++i) {
      const std::string line = "node " + std::to_string(n) + " message " + std::to_string(i);
      EXPECT_EQ(seen.count(line), i % 10 == 9 ? 0u : 1u) << line;
      if (seen.count(line)) {
        EXPECT_EQ(seen[line], 1) << line;
      }
    }
  }
}

}  // namespace
}  // namespace brim::test
