/*
 * Tests the port functions over a socket pair connected to the caller: sending after the caller
 * hangs up, a received NUL, dropping DTR and calls with no port open.
 */
#include "door/serial_port.h"

#include <gtest/gtest.h>

#include "door/runtime_fixture.h"

namespace brim::test {
namespace {

TEST(SerialPort, SendToAClosedLineGivesUpQuietly) {
  TestDoor t;
  SocketPair& caller = t.ConnectCaller();
  caller.CloseCaller();
  // Ten thousand sends to a closed peer must neither raise SIGPIPE nor block, and carrier then
  // reads as lost.
  for (int i = 0; i < 10000; ++i) PortSendChar(t.door.term, 'x');  // no SIGPIPE, no hang
  PortFlush(t.door.term);
  EXPECT_FALSE(PortCarrier(t.door.term));
}

// A received NUL reads as 0, the same as an empty line, so only PortCharReady tells the two apart.
TEST(SerialPort, ReceivedNulLooksLikeNoByte) {
  TestDoor t;
  SocketPair& caller = t.ConnectCaller();
  EXPECT_FALSE(PortCharReady(t.door.term));
  EXPECT_EQ(PortReadChar(t.door.term), 0);
  caller.Send(std::string("\0A", 2));
  EXPECT_TRUE(PortCharReady(t.door.term));
  EXPECT_EQ(PortReadChar(t.door.term), 0);
  EXPECT_EQ(PortReadChar(t.door.term), 'A');
  EXPECT_FALSE(PortCharReady(t.door.term));
}

TEST(SerialPort, DropDtrEndsASocketCall) {
  TestDoor t;
  SocketPair& caller = t.ConnectCaller();
  PortSendChar(t.door.term, 'b');
  // Dropping DTR returns true, and afterwards carrier reads as lost.
  EXPECT_TRUE(PortDropDtr(t.door.term));
  EXPECT_EQ(caller.Receive(), "b");  // sent before the line went down
  EXPECT_FALSE(PortCarrier(t.door.term));
}

// With no port open, every call does nothing and reports false.
TEST(SerialPort, NoPortDoesNothing) {
  TestDoor t;
  EXPECT_FALSE(PortInit(t.door.term, t.door.config.Utf8Output));  // the test platform opens no port
  PortSendChar(t.door.term, 'x');
  EXPECT_FALSE(PortCharReady(t.door.term));
  EXPECT_FALSE(PortCarrier(t.door.term));
  EXPECT_FALSE(PortDropDtr(t.door.term));
}

}  // namespace
}  // namespace brim::test
