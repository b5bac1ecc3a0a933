// The telnet port and the UTF-8 port over a real socket pair; the test's
// end is the caller's client, with its bytes written out by hand.
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>

#include "platform/port.h"

namespace brim::platform {
namespace {

// fd[0] goes to the port under test and fd[1] is the caller's end. The destructor closes only
// descriptors that are still >= 0, so a test that closes one itself sets it to -1.
struct Line {
  Line() { EXPECT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, fd), 0); }
  ~Line() {
    for (int f : fd)
      if (f >= 0) close(f);
  }
  void Send(const std::string& bytes) {
    ASSERT_EQ(write(fd[1], bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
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

// Collects bytes until ReadByte reports none, so it returns the keys the port makes of the data
// sent so far.
std::string Keys(Port& port) {
  std::string keys;
  uint8_t b = 0;
  while (port.ReadByte(b)) keys += static_cast<char>(b);
  return keys;
}

void Write(Port& port, const std::string& bytes) {
  for (char c : bytes) EXPECT_TRUE(port.WriteByte(static_cast<uint8_t>(c)));
  port.Flush();
}

TEST(TelnetPort, DoublesTheIacByteOnTheWayOut) {
  Line line;
  auto port = MakeTelnetPort(MakeFdPort(line.fd[0]));
  EXPECT_TRUE(port->telnet());
  EXPECT_EQ(port->fd(), line.fd[0]);
  Write(*port, std::string("a\xFF" "b\xFF\xFF\r\n", 7));
  // Each 0xFF goes out twice and every other byte, CR LF included, is unchanged: 7 bytes in, 10
  // out.
  EXPECT_EQ(line.Drain(), std::string("a\xFF\xFF" "b\xFF\xFF\xFF\xFF\r\n", 10));
}

TEST(TelnetPort, CommandsNeverReachTheDoorAsKeys) {
  const struct {
    const char* what;
    std::string in, keys;
  } cases[] = {
      {"plain keys", "Qy", "Qy"},
      {"escaped 0xFF", std::string("a\xFF\xFF" "b", 4), "a\xFF" "b"},
      {"option negotiations", "\xFF\xFB\x01" "a\xFF\xFD\x03\xFF\xFC\x22\xFF\xFE\x18" "b", "ab"},
      {"subnegotiation with an escaped 0xFF",
       std::string("\xFF\xFA\x1F\x00\x50\xFF\xFF\x19\xFF\xF0" "c", 11), "c"},
      {"NOP, AYT and GA", "\xFF\xF1" "d\xFF\xF6\xFF\xF9" "e", "de"},
      {"CR NUL is Enter", std::string("x\r\0y", 4), "x\ry"},
      {"CR LF is Enter", "x\r\ny", "x\ry"},
      {"a command between CR and NUL", std::string("\r\xFF\xF1\0z", 5), "\rz"},
      {"LF alone stays", "\n\n", "\n\n"},
  };
  // A fresh socket pair for each case keeps leftover command state from one case out of the next.
  for (const auto& c : cases) {
    Line line;
    auto port = MakeTelnetPort(MakeFdPort(line.fd[0]));
    line.Send(c.in);
    EXPECT_EQ(Keys(*port), c.keys) << c.what;
  }
}

// IAC, DO and the option byte arrive in three writes. ByteWaiting stays false in between, so a
// partial command is held back instead of being handed out as keys.
TEST(TelnetPort, ACommandSplitAcrossReadsIsStillACommand) {
  Line line;
  auto port = MakeTelnetPort(MakeFdPort(line.fd[0]));
  line.Send("\xFF");
  EXPECT_FALSE(port->ByteWaiting());
  line.Send("\xFD");
  EXPECT_FALSE(port->ByteWaiting());
  line.Send("\x01Q");
  EXPECT_EQ(Keys(*port), "Q");
}

// After the peer closes its end, no byte waits and Carrier reports false.
TEST(TelnetPort, ClosedPeerIsNoCarrier) {
  Line line;
  auto port = MakeTelnetPort(MakeFdPort(line.fd[0]));
  EXPECT_TRUE(port->Carrier());
  close(line.fd[1]);
  line.fd[1] = -1;
  EXPECT_FALSE(port->ByteWaiting());
  EXPECT_FALSE(port->Carrier());
}

TEST(Utf8Port, BoxCharactersGoOutAsUtf8) {
  Line line;
  auto port = MakeUtf8Port(MakeFdPort(line.fd[0]));
  EXPECT_FALSE(port->telnet());
  // Bytes from the code page 437 box and shade range become UTF-8 characters, 0xFF becomes a
  // no-break space and 0x82 becomes é. ASCII, including the escape sequence, passes unchanged.
  Write(*port, "\x1b[1;37m\xC9\xCD\xBB\xB0\xDB\xFF\x82|\r\n");
  EXPECT_EQ(line.Drain(), "\x1b[1;37m╔═╗░█\u00A0é|\r\n");
  line.Send("\xB0");  // the caller's keys stay as they come
  EXPECT_EQ(Keys(*port), "\xB0");
}

TEST(Utf8Port, OverTelnetNoByteIsDoubled) {
  Line line;
  auto port = MakeUtf8Port(MakeTelnetPort(MakeFdPort(line.fd[0])));
  EXPECT_TRUE(port->telnet());
  // 0xFF leaves as the UTF-8 for a no-break space, so the telnet layer underneath finds nothing to
  // double.
  Write(*port, "\xFF\xDB");
  EXPECT_EQ(line.Drain(), "\u00A0█");  // UTF-8 never holds the byte 0xFF
}

}  // namespace
}  // namespace brim::platform
