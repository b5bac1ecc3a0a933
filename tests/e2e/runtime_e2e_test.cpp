// The real brim binary, once at a local terminal (inside tmux) and once on a
// caller's connection (a socket on descriptor 1), showing its main screen
// and ending on a key.
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "sample_bbs/sample_bbs.h"
#include "support/temp_dir.h"

namespace brim::test {
namespace {

using namespace std::chrono_literals;

const char* const kMainScreen = "|14Welcome |07to the test board\r\n";

std::string Run(const std::string& command) {
  std::string out;
  FILE* p = popen(command.c_str(), "r");
  if (!p) return out;
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  pclose(p);
  return out;
}

// Waits until `probe` gives true, for at most `limit`.
template <typename Probe>
bool WaitFor(Probe probe, std::chrono::milliseconds limit = 10s) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < end) {
    if (probe()) return true;
    std::this_thread::sleep_for(50ms);
  }
  return probe();
}

// A tmux server of this test's own, 80 x 25.
class Tmux {
 public:
  explicit Tmux(const TempDir& dir) : socket_("brim-e2e-" + std::to_string(getpid())), dir_(dir) {}
  ~Tmux() { Run(Base() + " kill-server 2>/dev/null"); }
  void Start(const std::string& command) {
    Run(Base() + " new-session -d -x 80 -y 25 '" + command + "'");
  }
  std::string Screen() const { return Run(Base() + " capture-pane -p"); }
  void Keys(const std::string& keys) const { Run(Base() + " send-keys " + keys); }

 private:
  std::string Base() const { return "tmux -L " + socket_ + " -f /dev/null"; }
  std::string socket_;
  const TempDir& dir_;
};

// The sample BBS with a main screen of the test's own.
void WriteBoard(const TempDir& dir) {
  sample::WriteSampleBbs(sample::DefaultSample(dir.path()));
  dir.Write("Main.ans", kMainScreen);
}

TEST(Runtime, LocalSessionAtTheTerminal) {
  if (system("command -v tmux >/dev/null 2>&1") != 0) GTEST_SKIP() << "tmux missing";
  TempDir dir;
  WriteBoard(dir);
  Tmux tmux(dir);
  tmux.Start("cd " + dir.path() + " && TERM=xterm-256color " + BRIM_BINARY +
             " /L /S100 /ZSYSOP; echo $? > " + dir.path() + "/exit; sleep 60");
  ASSERT_TRUE(WaitFor([&] { return tmux.Screen().find("Welcome") != std::string::npos; }))
      << tmux.Screen();
  const std::string screen = tmux.Screen();
  EXPECT_NE(screen.find("Welcome to the test board"), std::string::npos) << screen;
  EXPECT_NE(screen.find("[Time] 999"), std::string::npos) << screen;
  EXPECT_NE(screen.find("│ ALT-Z / Help"), std::string::npos) << screen;

  tmux.Keys("M-z");  // Alt-Z: the help line
  EXPECT_TRUE(WaitFor([&] { return tmux.Screen().find("Alt-K / Kick") != std::string::npos; }))
      << tmux.Screen();
  tmux.Keys("q");
  ASSERT_TRUE(WaitFor([&] { return dir.Exists("exit") && !dir.Read("exit").empty(); }));
  EXPECT_EQ(dir.Read("exit"), "0\n");
  // A normal end leaves the screen cleared.
  EXPECT_EQ(tmux.Screen().find("Welcome to the test board"), std::string::npos) << tmux.Screen();
}

// A door started by the BBS with the caller's socket as descriptor 1.
class RemoteDoor {
 public:
  explicit RemoteDoor(const TempDir& dir) {
    int fds[2];
    EXPECT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0);
    pid_ = fork();
    if (pid_ == 0) {
      close(fds[1]);
      if (chdir(dir.path().c_str()) != 0) _exit(120);
      const int null = open("/dev/null", O_RDONLY);
      const int log = open((dir / "stderr").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      dup2(null, 0);
      dup2(fds[0], 1);
      dup2(log, 2);
      execl(BRIM_BINARY, BRIM_BINARY, "-P.", static_cast<char*>(nullptr));
      _exit(121);
    }
    close(fds[0]);
    caller_ = fds[1];
  }
  ~RemoteDoor() {
    if (caller_ >= 0) close(caller_);
    if (pid_ > 0 && !reaped_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }
  // Reads what arrives until `until` is in it or time runs out.
  std::string ReceiveUntil(const std::string& until) {
    WaitFor([&] {
      pollfd p{caller_, POLLIN, 0};
      char buf[4096];
      while (poll(&p, 1, 0) > 0) {
        const ssize_t n = read(caller_, buf, sizeof buf);
        if (n <= 0) break;
        received_.append(buf, static_cast<size_t>(n));
      }
      return received_.find(until) != std::string::npos;
    });
    return received_;
  }
  void Send(const std::string& keys) { ASSERT_EQ(write(caller_, keys.data(), keys.size()), ssize_t(keys.size())); }
  void HangUp() {
    close(caller_);
    caller_ = -1;
  }
  // The exit code, or -1 if the door did not end in time.
  int ExitCode() {
    int status = 0;
    const bool ended = WaitFor([&] { return waitpid(pid_, &status, WNOHANG) == pid_; });
    if (!ended) return -1;
    reaped_ = true;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }

 private:
  pid_t pid_ = -1;
  int caller_ = -1;
  bool reaped_ = false;
  std::string received_;
};

void WriteRemoteBoard(const TempDir& dir) {
  WriteBoard(dir);
  std::ofstream(dir / "ini.os2", std::ios::app) << "[general]\nDropType=3\n";
  std::string doorSys = "COM1:\r\n38400\r\n8\r\n1\r\n38400\r\nY\r\nY\r\nY\r\nY\r\nJOHN DOE\r\n"
                        "SPRINGFIELD\r\n555-1234\r\n555-1234\r\nX\r\n100\r\n1\r\n01/01/00\r\n"
                        "3600\r\n60\r\n";
  dir.Write("DOOR.SYS", doorSys);
}

TEST(Runtime, RemoteSessionOnDescriptorOne) {
  TempDir dir;
  WriteRemoteBoard(dir);
  RemoteDoor door(dir);
  // The main menu: a cleared screen, then the screen file.
  const std::string expected = "\x1b[2J\x1b[1;33mWelcome \x1b[0;37mto the test board\r\n";
  EXPECT_EQ(door.ReceiveUntil("board\r\n").substr(0, expected.size()), expected);
  door.Send("q");
  EXPECT_EQ(door.ExitCode(), 0) << dir.Read("stderr");
}

TEST(Runtime, RemoteCallerHangsUp) {
  TempDir dir;
  WriteRemoteBoard(dir);
  RemoteDoor door(dir);
  door.ReceiveUntil("board\r\n");
  door.HangUp();
  EXPECT_EQ(door.ExitCode(), 10);
  EXPECT_NE(dir.Read("stderr").find("carrier dropped, returning to bbs ..."), std::string::npos);
}

TEST(Runtime, MissingDropFile) {
  TempDir dir;
  dir.Write("ini.os2", "[general]\r\nDropType=3\r\n");
  RemoteDoor door(dir);
  EXPECT_EQ(door.ExitCode(), 4);
  // After the build's identification line.
  const std::string err = dir.Read("stderr");
  EXPECT_EQ(err.substr(0, 12), "Compiled by ");
  EXPECT_EQ(err.substr(err.find('\n') + 1), "unable to find .\\DOOR.SYS\n");
}

}  // namespace
}  // namespace brim::test
