// The real brim binary started by a Linux BBS with DOOR32.SYS on a telnet
// socket: the caller's terminal speaks telnet (0xFF doubled both ways,
// option negotiations between keys and inside the transfers) and moves a
// packet full of 0xFF bytes down with rz and a reply packet and a binary
// file up with sz; every byte arrives as it was sent. A second caller on a
// UTF-8 terminal gets the main menu's box characters as UTF-8.
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "e2e_support.h"
#include "sample_board.h"
#include "support/posted_messages.h"
#include "support/qwk_reply_file.h"
#include "support/test_door.h"

namespace brim::test {
namespace {

constexpr int kTelnetFd = 5;  // where the BBS leaves the caller's socket
constexpr char kIac = '\xFF';
// WILL NAWS, the window size 80 x 25, DO ECHO.
const std::string kNegotiations("\xFF\xFB\x1F\xFF\xFA\x1F\x00\x50\x00\x19\xFF\xF0\xFF\xFD\x03", 15);

// The sample BBS as a Linux BBS runs it: DOOR32.SYS on descriptor 5.
void UseDoor32(SampleBoard& board, const std::string& type, const std::string& ini = "") {
  std::string config = board.dir.Read("ini.os2");
  config.replace(config.find("DropType=3"), 10, "DropType=4\n" + ini);
  board.dir.Write("ini.os2", config);
  board.dir.Write("DOOR32.SYS", type + "\r\n" + std::to_string(kTelnetFd) +
                                    "\r\n38400\r\nBrim Sample BBS\r\n1\r\nSysop\r\nSYSOP\r\n"
                                    "100\r\n60\r\n1\r\n1\r\n");
}

CallSetup OnTelnetFd() {
  CallSetup setup;
  setup.lineFd = kTelnetFd;
  return setup;
}

// The caller's terminal program: runs `argv` in `dir` and relays between
// it and the telnet line, undoubling 0xFF from the door and doubling it
// towards the door, with a NOP or a negotiation every few blocks. Gives the
// program's exit status.
int RunOverTelnet(int line, const std::string& dir, const std::vector<std::string>& argv) {
  const pid_t relay = fork();
  if (relay != 0) {
    int status = 0;
    waitpid(relay, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  int pair[2];
  if (socketpair(AF_UNIX, SOCK_STREAM, 0, pair) != 0) _exit(125);
  const pid_t program = fork();
  if (program == 0) {
    dup2(pair[1], 0);
    dup2(pair[1], 1);
    const int null = open("/dev/null", O_WRONLY);
    dup2(null, 2);
    close(pair[0]);
    close(pair[1]);
    close(line);
    if (chdir(dir.c_str()) != 0) _exit(126);
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execvp(args[0], args.data());
    _exit(127);
  }
  close(pair[1]);
  std::string toLine, toProgram;
  bool command = false, option = false;
  bool programDone = false;  // its output has ended: it has exited
  int blocks = 0;
  char buf[4096];
  while (!programDone || !toLine.empty()) {
    // Once the program has ended, what the door sends is for the screen.
    pollfd p[2] = {{line, programDone ? short(0) : short(POLLIN), 0}, {pair[0], POLLIN, 0}};
    if (!toLine.empty()) p[0].events |= POLLOUT;
    if (!toProgram.empty()) p[1].events |= POLLOUT;
    if (programDone) p[1].fd = -1;
    poll(p, 2, 20);
    if (p[0].revents & POLLIN) {
      const ssize_t n = recv(line, buf, sizeof buf, MSG_DONTWAIT);
      for (ssize_t i = 0; i < n; ++i) {
        const char c = buf[i];
        if (option) {
          option = false;
        } else if (command) {
          command = false;
          if (c == kIac) toProgram += c;
          else if (c >= '\xFB' && c <= '\xFE') option = true;
        } else if (c == kIac) {
          command = true;
        } else {
          toProgram += c;
        }
      }
    }
    if (!programDone && (p[1].revents & (POLLIN | POLLHUP))) {
      const ssize_t n = recv(pair[0], buf, sizeof buf, MSG_DONTWAIT);
      if (n == 0) programDone = true;
      for (ssize_t i = 0; i < n; ++i) {
        toLine += buf[i];
        if (buf[i] == kIac) toLine += kIac;
      }
      if (n > 0 && ++blocks % 5 == 0) toLine += blocks % 10 == 0 ? kNegotiations : "\xFF\xF1";
    }
    if (!toLine.empty()) {
      const ssize_t n = send(line, toLine.data(), toLine.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
      if (n > 0) toLine.erase(0, static_cast<size_t>(n));
    }
    if (!toProgram.empty() && !programDone) {
      const ssize_t n = send(pair[0], toProgram.data(), toProgram.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
      if (n > 0) toProgram.erase(0, static_cast<size_t>(n));
    }
  }
  int status = 0;
  waitpid(program, &status, 0);
  _exit(WIFEXITED(status) ? WEXITSTATUS(status) : 1);
}

// After a transfer: the terminal may have taken the door's next screen with
// the end of the transfer, and an Enter (CR NUL) sent while the door's
// driver was still finishing went to the driver; Enter until the menu
// shows (it answers "Press any key..." or redraws the menu).
bool BackAtTheMenu(RemoteCall& call) {
  for (int attempt = 0; attempt < 6; ++attempt) {
    call.Send(std::string("\r\0", 2));
    if (call.Expect("QWK Command: ", 5s)) return true;
  }
  return false;
}

// Random bytes with long runs of 0xFF.
std::string Binary(size_t size, unsigned seed) {
  std::mt19937 random(seed);
  std::string data(size, kIac);
  for (size_t i = 0; i < size; ++i)
    if ((i / 512) % 2 == 0 && i % 3 != 0) data[i] = static_cast<char>(random());
  return data;
}

TEST(Telnet, CallerMovesBinaryPacketsBothWaysIntact) {
  if (!Installed({"7zz", "unzip", "sz", "rz"})) GTEST_SKIP() << "7zz, unzip or lrzsz missing";
  SampleBoard board;
  UseDoor32(board, "2");
  // The packet the door sends is whatever its archiver makes: here bytes
  // full of 0xFF, with a copy to compare.
  board.dir.Write("packet.bin", Binary(150000, 1));
  board.dir.Write("fakezip", "#!/bin/sh\ncp " + (board.dir / "packet.bin") + " \"$3\"\n");
  chmod((board.dir / "fakezip").c_str(), 0755);
  std::string config = board.dir.Read("ini.os2");
  config.replace(config.find("zipcompress=7zz"), 15, "zipcompress=" + (board.dir / "fakezip"));
  board.dir.Write("ini.os2", config);

  RemoteCall call(board.dir, board.Path(), OnTelnetFd());
  call.Send(kNegotiations);
  ASSERT_NO_FATAL_FAILURE(AddDefaultAreas(call, "2,4"));
  call.Send(std::string("Q\xFF\xF1T", 4));
  ASSERT_TRUE(call.Expect("QWK Command: ")) << call.Seen();
  call.Send("D");
  ASSERT_TRUE(call.Expect("Do you want to download these messages in QWK format ? ")) << call.Seen();
  call.Send("Y");
  ASSERT_TRUE(call.Expect("Automatic LOGOFF after download (y/N) ?"));
  call.Send("N");
  board.dir.MakeDir("inbox");
  EXPECT_EQ(RunOverTelnet(call.lineFd(), board.dir / "inbox", {"rz"}), 0);
  ASSERT_TRUE(BackAtTheMenu(call)) << call.Seen().substr(call.Seen().size() - 300);
  EXPECT_TRUE(board.dir.Read("inbox/BRIMDEMO.QWK") == board.dir.Read("packet.bin"));

  // Up: the reply packet and a binary file in one batch.
  QwkReply reply;
  reply.conference = "1";
  reply.subject = "Over telnet";
  reply.text = "Sent through a telnet relay.\xE3";
  board.dir.MakeDir("outbox");
  board.dir.Write("outbox/BRIMDEMO.MSG", QwkReplyFile({reply}));
  ASSERT_EQ(Zip(board.dir / "outbox", "BRIMDEMO.REP", "BRIMDEMO.MSG"), 0);
  board.dir.Write("outbox/BINARY.BIN", Binary(120000, 2));
  call.Send("U");
  ASSERT_TRUE(call.Expect("Start Sending Your Files Now Or Press Ctrl-X Many Times To Abort..."));
  EXPECT_EQ(RunOverTelnet(call.lineFd(), board.dir / "outbox", {"sz", "BRIMDEMO.REP", "BINARY.BIN"}), 0);
  ASSERT_TRUE(BackAtTheMenu(call)) << call.Seen().substr(call.Seen().size() - 300);
  EXPECT_TRUE(board.dir.Read("work.1/BINARY.BIN") == board.dir.Read("outbox/BINARY.BIN"));
  call.Send(std::string("Q\r\0", 3));
  EXPECT_EQ(call.ExitCode(), 0) << board.dir.Read("stderr");

  TestDoor reader;
  const auto locals = ReadPosted(reader.door, "S" + board.Area("LOCAL").path);
  ASSERT_FALSE(locals.empty());
  EXPECT_EQ(locals.back().subject, "Over telnet");
  EXPECT_EQ(locals.back().text.substr(0, 29), "Sent through a telnet relay.\r");
}

// Whether `s` is well-formed UTF-8.
bool ValidUtf8(const std::string& s) {
  for (size_t i = 0; i < s.size();) {
    const auto b = static_cast<unsigned char>(s[i]);
    const size_t len = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 0;
    if (len == 0 || i + len > s.size()) return false;
    for (size_t k = 1; k < len; ++k)
      if ((static_cast<unsigned char>(s[i + k]) >> 6) != 2) return false;
    i += len;
  }
  return true;
}

TEST(Utf8Terminal, MenusArriveAsUtf8AndPacketsStayCp437) {
  if (!Installed({"7zz", "unzip", "rz"})) GTEST_SKIP() << "7zz, unzip or lrzsz missing";
  SampleBoard board;
  UseDoor32(board, "1", "Utf8Output=TRUE\n");
  RemoteCall call(board.dir, board.Path(), OnTelnetFd());
  ASSERT_NO_FATAL_FAILURE(AddDefaultAreas(call, "2,4"));
  call.Send("Q");
  ASSERT_TRUE(call.Expect("Brim Command: ")) << call.Seen();
  call.Send("T");
  ASSERT_TRUE(call.Expect("QWK Command: "));
  call.Send("D");
  ASSERT_TRUE(call.Expect("Do you want to download these messages in QWK format ? "));
  call.Send("Y");
  ASSERT_TRUE(call.Expect("Automatic LOGOFF after download (y/N) ?"));
  const std::string menus = call.Seen();
  call.Send("N");
  board.dir.MakeDir("inbox");
  EXPECT_EQ(call.RunOnLine(board.dir / "inbox", {"rz"}), 0);
  ASSERT_TRUE(BackAtTheMenu(call)) << call.Seen();
  call.Send("Q");
  EXPECT_EQ(call.ExitCode(), 0) << board.dir.Read("stderr");

  EXPECT_TRUE(ValidUtf8(menus));
  EXPECT_NE(menus.find("█"), std::string::npos);  // the main menu's full blocks (0xDB)
  EXPECT_EQ(menus.find('\xDB'), std::string::npos);
  // The packet's texts keep code page 437: QWK lines end in 0xE3, never "π".
  const std::string inbox = board.dir / "inbox";
  ASSERT_EQ(test::Run("cd " + inbox + " && unzip -o -q BRIMDEMO.QWK messages.dat && echo ok"), "ok\n");
  const std::string messages = board.dir.Read("inbox/messages.dat");
  EXPECT_NE(messages.find('\xE3'), std::string::npos);
  EXPECT_EQ(messages.find("π"), std::string::npos);
}

}  // namespace
}  // namespace brim::test
