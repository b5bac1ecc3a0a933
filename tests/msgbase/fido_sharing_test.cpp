// Several door processes writing into one Fido directory at once.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <string>

#include "msgbase/fido_base.h"
#include "support/test_door.h"

namespace brim {
namespace {

constexpr int kWriters = 4;
constexpr int kMessagesEach = 40;

// Runs in a child process: waits for the start signal, then commits its
// messages. Returns the exit code (0 when every commit succeeded).
int WriteMessages(const std::string& area, int writer, int startFd) {
  char go;
  if (read(startFd, &go, 1) < 0) return 2;
  test::TestDoor t;
  t.door.store.node = static_cast<uint8_t>(writer + 1);  // each process runs on its own node
  FidoBase base(t.door.store);
  base.SetBasePath(area);
  if (!base.OpenBase().ok()) return 3;
  for (int k = 0; k < kMessagesEach; ++k) {
    base.BeginNewMessage();
    base.SetFromName("Writer " + std::to_string(writer));
    base.SetSubject("Message " + std::to_string(k));
    base.AppendLine("writer " + std::to_string(writer) + " message " + std::to_string(k));
    if (!base.CommitMessage().ok()) return 4;
  }
  return 0;
}

TEST(FidoSharing, ConcurrentCommitsKeepEveryMessage) {
  test::TestDoor t;
  t.dir.MakeDir("area");
  const std::string area = t.dir / "area";
  int startPipe[2];
  ASSERT_EQ(pipe(startPipe), 0);
  std::vector<pid_t> children;
  for (int w = 0; w < kWriters; ++w) {
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      close(startPipe[1]);
      int code = WriteMessages(area, w, startPipe[0]);
      _exit(code);
    }
    children.push_back(pid);
  }
  close(startPipe[0]);
  close(startPipe[1]);  // end of file releases every writer at once
  for (pid_t pid : children) {
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
  }

  // Every file is a committed message: no temporary file is left behind.
  int files = 0;
  for (const auto& e : std::filesystem::directory_iterator(area)) {
    ++files;
    EXPECT_EQ(e.path().extension(), ".msg") << e.path();
  }
  EXPECT_EQ(files, kWriters * kMessagesEach);

  FidoBase base(t.door.store);
  base.SetBasePath(area);
  ASSERT_EQ(base.OpenBase(), Error{});
  EXPECT_EQ(base.MessageCount(), kWriters * kMessagesEach);
  EXPECT_EQ(base.HighestNumber(), kWriters * kMessagesEach + 1);  // numbers start at 2
  std::map<std::string, int> seen;
  for (base.SeekFrom(1); base.AtMessage(); base.SeekNext()) {
    base.ReadHeader();
    std::string line = base.ReadLine(79);
    ++seen[line];
    // Header and text of one message belong together.
    EXPECT_EQ(line.substr(0, 8), "writer " + base.FromName().substr(7, 1));
  }
  ASSERT_EQ(seen.size(), static_cast<size_t>(kWriters * kMessagesEach));
  for (const auto& [line, count] : seen) EXPECT_EQ(count, 1) << line;
}

}  // namespace
}  // namespace brim
