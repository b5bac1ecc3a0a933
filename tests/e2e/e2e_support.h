// Helpers for running the real brim binary: a tmux server of the test's
// own for local sessions, and a door process whose descriptor 1 is the
// caller's end of a socket pair for remote ones.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "support/temp_dir.h"

namespace brim::test {

using namespace std::chrono_literals;

inline std::string Run(const std::string& command) {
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
inline bool WaitFor(Probe probe, std::chrono::milliseconds limit = 10s) {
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
      Pump();
      return received_.find(until) != std::string::npos;
    });
    return received_;
  }
  // Reads what arrives until `text` has come `count` times in all; false
  // when time runs out first.
  bool WaitForText(const std::string& text, size_t count = 1) {
    return WaitFor([&] {
      Pump();
      size_t n = 0;
      for (size_t at = received_.find(text); at != std::string::npos;
           at = received_.find(text, at + 1))
        ++n;
      return n >= count;
    });
  }
  const std::string& received() const { return received_; }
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
  void Pump() {
    pollfd p{caller_, POLLIN, 0};
    char buf[4096];
    while (poll(&p, 1, 0) > 0) {
      const ssize_t n = read(caller_, buf, sizeof buf);
      if (n <= 0) break;
      received_.append(buf, static_cast<size_t>(n));
    }
  }

  pid_t pid_ = -1;
  int caller_ = -1;
  bool reaped_ = false;
  std::string received_;
};

}  // namespace brim::test
