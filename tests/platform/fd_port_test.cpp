/*
 * Exercises the port made over a plain file descriptor, using a socket pair, a pipe and a
 * pseudo-terminal as the line. MakeFdPort refuses a descriptor that is not open. Otherwise
 * WriteByte queues output that Flush sends, ReadByte and ByteWaiting look at input, and Carrier
 * reports whether the other end is still there. Pair owns both socket ends, and Drain reads
 * whatever has reached the peer so far without waiting.
 */
#include <fcntl.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>

#include "platform/port.h"

namespace brim::platform {
namespace {

struct Pair {
  Pair() { EXPECT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, fd), 0); }
  ~Pair() {
    for (int f : fd)
      if (f >= 0) close(f);
  }
  // Setting the end to -1 keeps the destructor from closing it a second time.
  void ClosePeer() {
    close(fd[1]);
    fd[1] = -1;
  }
  std::string Drain() {
    std::string out;
    char buf[256];
    ssize_t n;
    while ((n = recv(fd[1], buf, sizeof buf, MSG_DONTWAIT)) > 0) out.append(buf, size_t(n));
    return out;
  }
  int fd[2] = {-1, -1};
};

TEST(FdPort, NoPortOnAClosedDescriptor) {
  EXPECT_EQ(MakeFdPort(-1), nullptr);
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  close(fds[0]);
  close(fds[1]);
  // fds[0] was a valid descriptor a moment ago but is closed now, so the check is on the
  // descriptor's state, not its value.
  EXPECT_EQ(MakeFdPort(fds[0]), nullptr);
}

TEST(FdPort, BytesBothWaysInOrder) {
  Pair p;
  auto port = MakeFdPort(p.fd[0]);
  for (char c : std::string("hello")) EXPECT_TRUE(port->WriteByte(static_cast<uint8_t>(c)));
  port->Flush();
  EXPECT_EQ(p.Drain(), "hello");
  EXPECT_FALSE(port->ByteWaiting());
  ASSERT_EQ(write(p.fd[1], "ab", 2), 2);
  uint8_t b = 0;
  EXPECT_TRUE(port->ByteWaiting());
  EXPECT_TRUE(port->ReadByte(b));
  EXPECT_EQ(b, 'a');
  EXPECT_TRUE(port->ReadByte(b));
  EXPECT_EQ(b, 'b');
  // With the line empty, ReadByte returns false at once rather than waiting.
  EXPECT_FALSE(port->ReadByte(b));
  EXPECT_TRUE(port->Carrier());
}

// ByteWaiting only peeks: the byte it saw is still on the descriptor for a raw read, so a program
// handed the same descriptor loses nothing.
TEST(FdPort, WaitingBytesStayOnTheLineForAProgram) {
  Pair p;
  auto port = MakeFdPort(p.fd[0]);
  ASSERT_EQ(write(p.fd[1], "z", 1), 1);
  EXPECT_TRUE(port->ByteWaiting());
  char b = 0;
  EXPECT_EQ(read(p.fd[0], &b, 1), 1);  // a transfer driver on the same descriptor
  EXPECT_EQ(b, 'z');
}

TEST(FdPort, LargeOutputArrivesWhole) {
  Pair p;
  auto port = MakeFdPort(p.fd[0]);
  std::string sent;
  for (int i = 0; i < 10000; ++i) sent += static_cast<char>('a' + i % 26);
  std::string got;
  for (char c : sent) {
    port->WriteByte(static_cast<uint8_t>(c));
    // Draining after every byte keeps the socket buffer from filling, so the writes never stall.
    // Whatever the port still holds comes out with Flush.
    got += p.Drain();
  }
  port->Flush();
  EXPECT_EQ(got + p.Drain(), sent);
}

TEST(FdPort, CarrierEndsForGoodWhenThePeerCloses) {
  Pair p;
  auto port = MakeFdPort(p.fd[0]);
  ASSERT_EQ(write(p.fd[1], "k", 1), 1);
  p.ClosePeer();
  // Carrier is gone even though 'k' was never read, so unread input does not hide the hangup.
  EXPECT_FALSE(port->Carrier());
  // Writing to the closed peer neither kills the process nor brings the carrier back.
  for (int i = 0; i < 5000; ++i) port->WriteByte('x');
  port->Flush();
  EXPECT_FALSE(port->Carrier());
  EXPECT_FALSE(port->WriteByte('y'));
}

TEST(FdPort, EndOfInputIsNoKey) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  auto port = MakeFdPort(fds[0]);
  close(fds[1]);
  // On a pipe whose writer has closed, the descriptor polls readable but yields only end of file.
  // That counts neither as a key nor as carrier.
  EXPECT_FALSE(port->ByteWaiting());  // readable, but only the end
  EXPECT_FALSE(port->Carrier());
  close(fds[0]);
}

TEST(FdPort, PseudoTerminalLosesCarrierWithItsMaster) {
  const int master = posix_openpt(O_RDWR | O_NOCTTY);
  ASSERT_GE(master, 0);
  ASSERT_EQ(grantpt(master), 0);
  ASSERT_EQ(unlockpt(master), 0);
  const int slave = open(ptsname(master), O_RDWR | O_NOCTTY);
  ASSERT_GE(slave, 0);
  {
    auto port = MakeFdPort(slave);
    termios mode{};
    ASSERT_EQ(tcgetattr(slave, &mode), 0);
    // Making the port puts the terminal in a mode with canonical input and echo both off.
    EXPECT_EQ(mode.c_lflag & (ICANON | ECHO), 0u);  // keys one by one, no echo
    ASSERT_EQ(write(master, "q", 1), 1);
    uint8_t b = 0;
    // Bytes written to the master reach the slave side after a short delay, so this polls for up
    // to about 100 ms.
    for (int i = 0; i < 100 && !port->ByteWaiting(); ++i) usleep(1000);
    EXPECT_TRUE(port->ReadByte(b));
    EXPECT_EQ(b, 'q');
    EXPECT_TRUE(port->Carrier());
    close(master);
    EXPECT_FALSE(port->Carrier());
    EXPECT_FALSE(port->ByteWaiting());
  }
  close(slave);
}

}  // namespace
}  // namespace brim::platform
