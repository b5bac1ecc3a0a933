// The sample BBS on disk for end-to-end downloads, and the door started on
// it by the BBS with the caller's end of a socket pair as its port, a PATH
// that finds the project's wrappers, and a caller "SYSOP" on node 1.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cctype>
#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "e2e_support.h"
#include "sample_bbs/sample_bbs.h"
#include "support/temp_dir.h"

namespace brim::test {

inline constexpr char kSampleCaller[] = "SYSOP";

inline std::string ReadHost(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

inline bool SameName(std::string a, std::string b) {
  for (char& c : a) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  for (char& c : b) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return a == b;
}

class SampleBoard {
 public:
  SampleBoard() : bbs(sample::DefaultSample(dir.path())) {
    sample::WriteSampleBbs(bbs);
    dir.Write("ini.os2", dir.Read("ini.os2") + "[general]\nDropType=3\n[drives]\nP=" +
                             (dir / "packets") + "\n");
    dir.MakeDir("packets");
    dir.Write("DOOR.SYS", std::string("COM1:\r\n38400\r\n8\r\n1\r\n38400\r\nY\r\nY\r\nY\r\nY\r\n") +
                              kSampleCaller + "\r\nBrimtown\r\n555-1234\r\n555-1234\r\nX\r\n100\r\n1\r\n"
                              "01/01/00\r\n3600\r\n60\r\n");
  }

  std::string Path() const { return std::string(BRIM_SOURCE_DIR) + "/tools:/usr/bin:/bin"; }

  const sample::SampleArea& Area(const std::string& tag) const {
    for (const sample::SampleArea& a : bbs.areas)
      if (a.tag == tag) return a;
    ADD_FAILURE() << "no area " << tag;
    return bbs.areas.front();
  }

  // The caller's lastread pointer (slot 0) of each area of the sample.
  std::vector<uint32_t> LastReads() const {
    std::vector<uint32_t> out;
    for (const sample::SampleArea& a : bbs.areas) {
      if (a.attributes & (sample::attr::kDivisionStart | sample::attr::kDivisionEnd)) continue;
      const bool fido = a.baseType == 1;
      const std::string file = ReadHost(fido ? a.path + "/LastRead" : a.path + ".SQL");
      uint32_t v = 0;
      for (size_t i = fido ? 2 : 4; i > 0 && file.size() >= (fido ? 2u : 4u); --i)
        v = (v << 8) | static_cast<uint8_t>(file[i - 1]);
      out.push_back(v);
    }
    return out;
  }

  TempDir dir;
  sample::SampleBbs bbs;
};

// The door started by the BBS with the caller's socket as descriptor 1.
class RemoteCall {
 public:
  explicit RemoteCall(const SampleBoard& board) {
    int fds[2];
    EXPECT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0);
    pid_ = fork();
    if (pid_ == 0) {
      close(fds[1]);
      if (chdir(board.dir.path().c_str()) != 0) _exit(120);
      setenv("PATH", board.Path().c_str(), 1);
      const int null = open("/dev/null", O_RDONLY);
      const int log = open((board.dir / "stderr").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      dup2(null, 0);
      dup2(fds[0], 1);
      dup2(log, 2);
      execl(BRIM_BINARY, BRIM_BINARY, "-P.", static_cast<char*>(nullptr));
      _exit(121);
    }
    close(fds[0]);
    fd_ = fds[1];
  }
  ~RemoteCall() {
    close(fd_);
    if (!reaped_) {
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
  void Send(const std::string& keys) {
    ASSERT_EQ(write(fd_, keys.data(), keys.size()), static_cast<ssize_t>(keys.size()));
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
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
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
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  int ExitCode() {
    int status = 0;
    if (!WaitFor([&] { return waitpid(pid_, &status, WNOHANG) == pid_; })) return -1;
    reaped_ = true;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }
  const std::string& Seen() const { return seen_; }

 private:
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
