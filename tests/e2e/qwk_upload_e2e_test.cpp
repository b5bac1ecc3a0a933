// The real brim binary on the sample BBS taking a remote caller's QWK
// replies: the caller's packet, a zip made by 7zz, goes over the line with
// sz through the shipped driver script (the door runs rz), and the replies
// appear in the sample's message bases with their lines.
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <regex>
#include <string>
#include <vector>

#include "e2e_support.h"
#include "sample_bbs/sample_bbs.h"
#include "support/qwk_reply_file.h"
#include "support/temp_dir.h"
#include "support/test_door.h"

namespace brim::test {
namespace {

using namespace std::chrono_literals;

// The sample BBS, entered through DOOR.SYS by "SYSOP" (level 100) on the
// line of descriptor 1.
class UploadBoard {
 public:
  UploadBoard() : bbs(sample::DefaultSample(dir.path())) {
    sample::WriteSampleBbs(bbs);
    dir.Write("ini.os2", dir.Read("ini.os2") + "[general]\nDropType=3\n");
    dir.Write("DOOR.SYS", "COM1:\r\n38400\r\n8\r\n1\r\n38400\r\nY\r\nY\r\nY\r\nY\r\nSYSOP\r\n"
                          "Brimtown\r\n555-1234\r\n555-1234\r\nX\r\n100\r\n1\r\n01/01/00\r\n"
                          "3600\r\n60\r\n");
  }
  std::string Path() const { return std::string(BRIM_SOURCE_DIR) + "/tools:/usr/bin:/bin"; }
  const sample::SampleArea& Area(const std::string& tag) const {
    for (const sample::SampleArea& a : bbs.areas)
      if (a.tag == tag) return a;
    return bbs.areas.front();
  }

  TempDir dir;
  sample::SampleBbs bbs;
};

// The door, started as the BBS starts it, and the caller's end of the line.
class Call {
 public:
  explicit Call(const UploadBoard& board) {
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
  ~Call() {
    close(fd_);
    if (!reaped_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }

  // Waits for `text` after what the last Expect found.
  bool Expect(const std::string& text) {
    const bool found = WaitFor(
        [&] {
          Drain();
          return seen_.find(text, cursor_) != std::string::npos;
        },
        30s);
    if (found) cursor_ = seen_.find(text, cursor_) + text.size();
    return found;
  }
  void Send(const std::string& keys) {
    ASSERT_EQ(write(fd_, keys.data(), keys.size()), static_cast<ssize_t>(keys.size()));
  }
  // A program on the caller's side of the line, run in `dir`; its exit status.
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

TEST(QwkUpload, RemoteCallerSendsRepliesWithZmodem) {
  if (std::system("command -v 7zz >/dev/null && command -v sz >/dev/null") != 0)
    GTEST_SKIP() << "7zz or lrzsz missing";
  UploadBoard board;
  // The caller's reader: an echomail reply with an origin line, and a
  // local one, in conferences 4 and 1.
  QwkReply echo;
  echo.conference = "4";
  echo.to = "Echo Writer";
  echo.subject = "Re: Offline readers";
  echo.reference = "1";
  echo.originFlag = '*';
  echo.text = "Thanks for asking.\xE3I use a QWK reader.\xE3";
  QwkReply local;
  local.conference = "1";
  local.subject = "Hello";
  local.text = "Hello, local callers.\xE3";
  board.dir.MakeDir("outbox");
  board.dir.Write("outbox/BRIMDEMO.MSG", QwkReplyFile({echo, local}));
  ASSERT_EQ(std::system(("cd " + (board.dir / "outbox") +
                         " && 7zz a -tzip BRIMDEMO.REP BRIMDEMO.MSG >/dev/null")
                            .c_str()),
            0);

  Call call(board);
  ASSERT_TRUE(call.Expect("Brim Command: ")) << call.Seen();
  call.Send("T");
  ASSERT_TRUE(call.Expect("QWK Command: "));
  call.Send("U");
  ASSERT_TRUE(call.Expect("Upload your REP File now."));
  // From here the line belongs to the two Zmodem programs.
  ASSERT_TRUE(call.Expect("Start Sending Your Files Now Or Press Ctrl-X Many Times To Abort..."));
  EXPECT_EQ(call.RunOnLine(board.dir / "outbox", {"sz", "BRIMDEMO.REP"}), 0);
  ASSERT_TRUE(call.Expect("Posted on BRIM_CHAT")) << call.Seen();
  ASSERT_TRUE(call.Expect("Posted on LOCAL"));
  ASSERT_TRUE(call.Expect("QWK Command: "));
  call.Send("Q");
  EXPECT_EQ(call.ExitCode(), 0) << board.dir.Read("stderr");

  TestDoor reader;
  const auto chat = ReadPosted(reader.door, "S" + board.Area("BRIM_CHAT").path);
  ASSERT_EQ(chat.size(), 3u);  // the sample's two and the reply
  const PostedMessage& r = chat[2];
  EXPECT_EQ(r.from, "Sysop");
  EXPECT_EQ(r.to, "Echo Writer");
  EXPECT_EQ(r.subject, "Re: Offline readers");
  EXPECT_EQ(r.replyTo, 1);
  EXPECT_EQ(r.orig, (NetAddress{1, 234, 5, 0}));
  EXPECT_TRUE(std::regex_match(
      r.text, std::regex("\x01PID: Brim\r\x01MSGID: 1:234/5 [0-9A-F]{8}\r"
                         "Thanks for asking\\.\rI use a QWK reader\\.\r {89}\r"
                         " \\* Origin: Brim Sample BBS - the demo \\(1:234/5\\)\r\r")))
      << r.text;

  const auto locals = ReadPosted(reader.door, "S" + board.Area("LOCAL").path);
  ASSERT_FALSE(locals.empty());
  EXPECT_EQ(locals.back().subject, "Hello");
  EXPECT_EQ(locals.back().text, "Hello, local callers.\r" + std::string(106, ' ') + "\r");

  EXPECT_EQ(board.dir.Read("bbs/echotoss.log"), "BRIM_CHAT\r\nLOCAL\r\n");
  const std::string log = board.dir.Read("Brim1.LOG");
  EXPECT_NE(log.find("% Uploaded BRIMDEMO.rep\r\n"), std::string::npos) << log;
  EXPECT_NE(log.find("% Cleaning work directory\r\n"), std::string::npos);
}

}  // namespace
}  // namespace brim::test
