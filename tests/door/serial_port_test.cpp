#include "door/serial_port.h"

#include <gtest/gtest.h>

#include "door/runtime_fixture.h"

namespace brim::test {
namespace {

TEST(SerialPort, SendToAClosedLineGivesUpQuietly) {
  TestDoor t;
  SocketPair& caller = t.ConnectCaller();
  caller.CloseCaller();
  for (int i = 0; i < 10000; ++i) PortSendChar(t.door, 'x');  // no SIGPIPE, no hang
  PortFlush(t.door);
  EXPECT_FALSE(PortCarrier(t.door));
}

TEST(SerialPort, ReceivedNulLooksLikeNoByte) {
  TestDoor t;
  SocketPair& caller = t.ConnectCaller();
  EXPECT_FALSE(PortCharReady(t.door));
  EXPECT_EQ(PortReadChar(t.door), 0);
  caller.Send(std::string("\0A", 2));
  EXPECT_TRUE(PortCharReady(t.door));
  EXPECT_EQ(PortReadChar(t.door), 0);
  EXPECT_EQ(PortReadChar(t.door), 'A');
  EXPECT_FALSE(PortCharReady(t.door));
}

TEST(SerialPort, DropDtrEndsASocketCall) {
  TestDoor t;
  SocketPair& caller = t.ConnectCaller();
  PortSendChar(t.door, 'b');
  EXPECT_TRUE(PortDropDtr(t.door));
  EXPECT_EQ(caller.Receive(), "b");  // sent before the line went down
  EXPECT_FALSE(PortCarrier(t.door));
}

TEST(SerialPort, NoPortDoesNothing) {
  TestDoor t;
  EXPECT_FALSE(PortInit(t.door, t.door.config.Utf8Output));  // the test platform opens no port
  PortSendChar(t.door, 'x');
  EXPECT_FALSE(PortCharReady(t.door));
  EXPECT_FALSE(PortCarrier(t.door));
  EXPECT_FALSE(PortDropDtr(t.door));
}

}  // namespace
}  // namespace brim::test
