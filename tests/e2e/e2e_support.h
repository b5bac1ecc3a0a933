// Running the real brim binary: at a local terminal inside a tmux server of
// the test's own, or as the BBS starts it for a remote caller, with the
// caller's end of a socket pair as its descriptor 1. Each owns what it
// starts and ends it when the test is done.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>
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

// Whether every one of the programs is on the PATH.
inline bool Installed(std::initializer_list<const char*> programs) {
  for (const char* program : programs)
    if (std::system(("command -v " + std::string(program) + " >/dev/null 2>&1").c_str()) != 0)
      return false;
  return true;
}

// The caller's packer: `files` (a shell word list) zipped by 7zz into
// `archive`, in `dir`; the shell's status.
inline int Zip(const std::string& dir, const std::string& archive, const std::string& files) {
  return std::system(("cd " + dir + " && 7zz a -tzip " + archive + " " + files + " >/dev/null").c_str());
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

// A local session of the sysop "SYSOP" in `dir`, on an 80 x 25 terminal of
// a tmux server of its own; the shell writes the door's exit code into
// dir/exit. `path`, when given, is the door's PATH.
class LocalSession {
 public:
  explicit LocalSession(const TempDir& dir, const std::string& path = "")
      : socket_("brim-e2e-" + std::to_string(getpid())), dir_(dir) {
    const std::string command = "cd " + dir.path() + " && " + (path.empty() ? "" : "PATH=" + path + " ") +
                                "TERM=xterm-256color " + BRIM_BINARY + " /L /S100 /ZSYSOP; echo $? > " +
                                dir.path() + "/exit; sleep 60";
    Run(Base() + " new-session -d -x 80 -y 25 '" + command + "'");
  }
  ~LocalSession() { Run(Base() + " kill-server 2>/dev/null"); }

  std::string Screen() const { return Run(Base() + " capture-pane -p"); }
  void Keys(const std::string& keys) const { Run(Base() + " send-keys " + keys); }
  // Waits until the screen shows `text`.
  bool Shows(const std::string& text, std::chrono::milliseconds limit = 30s) const {
    return WaitFor([&] { return Screen().find(text) != std::string::npos; }, limit);
  }
  // Waits until the door has ended and its exit code is in dir/exit.
  bool Ended() const {
    return WaitFor([&] { return dir_.Exists("exit") && !dir_.Read("exit").empty(); });
  }

 private:
  std::string Base() const { return "tmux -L " + socket_ + " -f /dev/null"; }
  std::string socket_;
  const TempDir& dir_;
};

// How the BBS starts the door: which binary, on which descriptor the
// caller's socket lies (its standard output by default, as DOOR.SYS COM1:
// says; any other descriptor leaves standard output to the log), and the
// arguments.
struct CallSetup {
  std::string binary = BRIM_BINARY;
  int lineFd = 1;
  std::vector<std::string> args = {"-P."};
};

// The door started by the BBS in `dir` for a remote caller on a socket
// pair; its standard error goes to dir/stderr. `path`, when given, is its
// PATH.
class RemoteCall {
 public:
  explicit RemoteCall(const TempDir& dir, const std::string& path = "", const CallSetup& setup = {}) {
    int fds[2];
    EXPECT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0);
    pid_ = fork();
    if (pid_ == 0) {
      close(fds[1]);
      if (chdir(dir.path().c_str()) != 0) _exit(120);
      if (!path.empty()) setenv("PATH", path.c_str(), 1);
      const int null = open("/dev/null", O_RDONLY);
      const int log = open((dir / "stderr").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      dup2(null, 0);
      dup2(log, 1);
      dup2(log, 2);
      if (fds[0] != setup.lineFd) {
        dup2(fds[0], setup.lineFd);
        close(fds[0]);
      }
      std::vector<char*> argv{const_cast<char*>(setup.binary.c_str())};
      for (const std::string& a : setup.args) argv.push_back(const_cast<char*>(a.c_str()));
      argv.push_back(nullptr);
      execv(setup.binary.c_str(), argv.data());
      _exit(121);
    }
    close(fds[0]);
    fd_ = fds[1];
  }
  ~RemoteCall() {
    if (fd_ >= 0) close(fd_);
    if (pid_ > 0 && !reaped_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }

  // Waits for `text` after what an earlier Expect found.
  bool Expect(const std::string& text, std::chrono::milliseconds limit = 30s) {
    const bool found = WaitFor(
        [&] {
          Drain();
          return seen_.find(text, cursor_) != std::string::npos;
        },
        limit);
    if (found) cursor_ = seen_.find(text, cursor_) + text.size();
    return found;
  }
  // Everything the caller has received.
  const std::string& Seen() const { return seen_; }
  // The caller's end of the line.
  int lineFd() const { return fd_; }
  void Send(const std::string& keys) {
    ASSERT_EQ(write(fd_, keys.data(), keys.size()), static_cast<ssize_t>(keys.size()));
  }
  void HangUp() {
    close(fd_);
    fd_ = -1;
  }
  // A program on the caller's side of the line, in `dir`; its exit status.
  int RunOnLine(const std::string& dir, const std::vector<std::string>& argv) {
    const pid_t pid = fork();
    if (pid == 0) {
      dup2(fd_, 0);
      dup2(fd_, 1);
      const int null = open("/dev/null", O_WRONLY);
      dup2(null, 2);
      if (chdir(dir.c_str()) != 0) _exit(126);
      std::vector<char*> args;
      for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
      args.push_back(nullptr);
      execvp(args[0], args.data());
      _exit(127);
    }
    return ChildStatus(pid);
  }
  // The caller's program answers the sender's first header with Ctrl-X;
  // its exit status.
  int CancelOnLine() {
    const pid_t pid = fork();
    if (pid == 0) {
      std::string line;
      char buf[512];
      while (line.find("\x18" "B00") == std::string::npos) {
        const ssize_t n = read(fd_, buf, sizeof buf);
        if (n <= 0) _exit(1);
        line.append(buf, static_cast<size_t>(n));
      }
      const char cancel[] = "\x18\x18\x18\x18\x18\x18\x18\x18\x18\x18\b\b\b\b\b\b\b\b\b\b";
      _exit(write(fd_, cancel, sizeof cancel - 1) == sizeof cancel - 1 ? 0 : 1);
    }
    return ChildStatus(pid);
  }
  // The door's exit code, or -1 if it did not end in time.
  int ExitCode() {
    int status = 0;
    if (!WaitFor([&] { return waitpid(pid_, &status, WNOHANG) == pid_; })) return -1;
    reaped_ = true;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }

 private:
  static int ChildStatus(pid_t pid) {
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  void Drain() {
    char buf[4096];
    pollfd p{fd_, POLLIN, 0};
    while (poll(&p, 1, 0) > 0) {
      const ssize_t n = read(fd_, buf, sizeof buf);
      if (n <= 0) break;
      seen_.append(buf, static_cast<size_t>(n));
    }
  }

  pid_t pid_ = -1;
  int fd_ = -1;
  bool reaped_ = false;
  std::string seen_;
  size_t cursor_ = 0;
};

}  // namespace brim::test
