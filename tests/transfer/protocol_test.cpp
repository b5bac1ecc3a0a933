// Protocol choice, sending, receiving and the local copy, with small scripts
// standing in for the transfer driver.
#include "transfer/protocol.h"

#include <stdlib.h>

#include <gtest/gtest.h>

#include <string>

#include "door/caller_io.h"
#include "door/serial_port.h"
#include "door/supervision.h"
#include "session/door_trace.h"
#include "transfer_fixture.h"

namespace brim::test {
namespace {

class Protocol : public TransferTest {
 protected:
  // A remote caller, a packet in the work directory and a driver on the PATH.
  SocketPair& Remote() {
    SocketPair& caller = t.ConnectCaller();
    StartCall(t);
    t.door.config.Protodriver = "xferdrv";
    t.dir.Write("work/BBS.QWK", "packet");
    return caller;
  }
};

TEST_F(Protocol, PickProtocolKeys) {
  t.dir.Write("protoarc.ans", "|07");
  auto& c = t.door.config;
  c.zsend = c.zrec = c.ysend = c.yrec = c.xsend = c.xrec = "x";
  const struct {
    int32_t current;
    const char* keys;
    int32_t protocol;
  } cases[] = {{1, "z", 0}, {0, "X", 1}, {0, "y", 2}, {2, "a1x", 1},
               // Enter, Q and ESC keep the current protocol.
               {2, "\r", 2}, {1, "q", 1}, {0, "\x1b", 0}};
  for (const auto& k : cases) {
    t.door.user.protocol = k.current;
    t.console.PushKeys(k.keys);
    PickProtocolChoice();
    EXPECT_EQ(t.door.user.protocol, k.protocol) << k.keys;
    EXPECT_FALSE(t.console.KeyPressed()) << k.keys;
  }
  EXPECT_NE(ScreenText().find("[Z]  ZModem (current)"), std::string::npos);
}

// A protocol without driver arguments is not offered; its key says so.
TEST_F(Protocol, AProtocolWithoutArgumentsIsNotOffered) {
  t.dir.Write("protoarc.ans", "|07");
  auto& c = t.door.config;
  c.zsend = "sz";
  c.zrec = "rz";
  c.xsend = "sx";  // no xrec: Xmodem could not take a reply packet
  t.door.user.protocol = protocol::kZmodem;
  t.console.PushKeys("xyq");
  PickProtocolChoice();
  EXPECT_EQ(t.door.user.protocol, protocol::kZmodem);
  const std::string screen = ScreenText();
  EXPECT_EQ(screen.find("XModem"), std::string::npos);
  EXPECT_NE(screen.find("Ymodem is not available on this BBS."), std::string::npos);
}

TEST_F(Protocol, SendRunsTheDriverOnTheConnection) {
  SocketPair& caller = Remote();
  DebugOn();
  t.door.config.zsend = "-s";
  const std::string driver = Program("xferdrv", "test -f BBS.QWK && echo found-it");
  const int suspends = t.console.suspends;

  EXPECT_TRUE(Send("bbs.qwk"));
  const Record r = Recorded("xferdrv");
  EXPECT_EQ(r.args, "[-s][/p2][BBS.QWK]");
  EXPECT_EQ(r.cwd, work());
  EXPECT_EQ(r.stdinTarget.rfind("socket:", 0), 0u) << r.stdinTarget;
  EXPECT_EQ(caller.Receive(), "Ready to SEND Send several CTRL-X to CANCEL.found-it\n");
  EXPECT_EQ(DebugText(), "filename " + driver + " params -s /p2 \r\n");
  EXPECT_EQ(t.console.suspends, suspends + 1);
  EXPECT_EQ(t.fs->CurrentDir(), work());
  EXPECT_NE(t.door.term.screen.RowText(25).find("ser"), std::string::npos);  // status line redrawn
}

TEST_F(Protocol, EachProtocolHasItsArguments) {
  Remote();
  t.door.config = DoorConfig{};
  t.door.config.Protodriver = "xferdrv";
  t.door.config.zsend = "zs";
  t.door.config.xsend = "xs";
  t.door.config.ysend = "ys -k";
  t.door.config.zrec = "zr";
  t.door.config.xrec = "xr";
  t.door.config.yrec = "yr";
  Program("xferdrv");
  const struct {
    int32_t protocol;
    const char *send, *receive, *name;
  } cases[] = {
      {0, "[zs][/p2][BBS.QWK]", "[zr][/p2]", "Zmodem"},
      {1, "[xs][/p2][BBS.QWK]", "[xr][/p2]", "Xmodem"},
      {2, "[ys][-k][/p2][BBS.QWK]", "[yr][/p2]", "Ymodem"},
  };
  for (const auto& c : cases) {
    t.door.user.protocol = c.protocol;
    EXPECT_TRUE(Send("BBS.QWK"));
    EXPECT_EQ(Recorded("xferdrv").args, c.send);
    EXPECT_TRUE(Receive("BBS.REP"));
    EXPECT_EQ(Recorded("xferdrv").args, c.receive);
    EXPECT_NE(ScreenText().find("\n" + std::string(c.name) + " "), std::string::npos) << c.name;
  }
}

TEST_F(Protocol, ReceiveScreenAndArguments) {
  SocketPair& caller = Remote();
  DebugOn();
  t.door.config.zrec = "-r";
  Program("xferdrv", "echo got-it");
  EXPECT_TRUE(Receive("BBS.REP"));
  const Record r = Recorded("xferdrv");
  EXPECT_EQ(r.args, "[-r][/p2]");
  EXPECT_EQ(r.cwd, work());
  EXPECT_EQ(DebugText(), "params -r /p2 \r\n");
  const std::string rule(80, '_');
  const std::string shown = caller.Receive();
  const std::string head = "Ready to Receive BBS.REP\r\nSend several CTRL-X to CANCEL.";
  EXPECT_EQ(shown.substr(0, head.size()), head);
  EXPECT_NE(shown.find(rule + "\r\n File Transfer Protocol: \r\nZmodem\r\n"
                              " Start Sending Your Files Now Or Press Ctrl-X Many Times To Abort..."
                              "\r\n" + rule + "\r\ngot-it\n"),
            std::string::npos);
  EXPECT_EQ(ActivityLog(), "");
}

// The caller's program keeps sending for a moment after the driver has
// ended; those bytes would reach the menus as keys. What came before the
// driver returned and within a second after is dropped, later keys count.
TEST_F(Protocol, TheTailOfATransferIsNotTakenForKeys) {
  SocketPair& caller = Remote();
  const std::string zmodemTail = "OO\x18\x18\x18\x18\x18\x08\x08**\x18" "B0800000000022d\r\x8a";
  for (int run = 0; run < 3; ++run) {
    SCOPED_TRACE(run);
    Program("xferdrv", "", run == 2 ? 1 : 0);  // a failed transfer too
    caller.Send(zmodemTail);
    const int64_t before = t.clock.ElapsedMs();
    if (run == 1)
      EXPECT_TRUE(Receive("BBS.REP"));
    else
      Send("BBS.QWK");
    EXPECT_GE(t.clock.ElapsedMs() - before, 1000);
    EXPECT_LE(t.clock.ElapsedMs() - before, 1100);
    EXPECT_FALSE(PortCharReady(t.door.term));
    caller.Send("q");
    EXPECT_EQ(GetKey(t.door.term), 'q');
  }
}

// A driver that ran and failed (the caller cancelled, the line dropped) has
// sent or received nothing.
TEST_F(Protocol, AFailingDriverIsAFailedTransfer) {
  Remote();
  t.door.config.zrec = "-r";
  Program("xferdrv", "", 1);
  EXPECT_FALSE(Send("BBS.QWK"));
  EXPECT_FALSE(Receive("BBS.REP"));
  EXPECT_NE(ActivityLog().find("% Error Receiving BBS.REP\r\n"), std::string::npos);
  Program("xferdrv", "kill -9 $$");
  EXPECT_FALSE(Send("BBS.QWK"));
  EXPECT_FALSE(RunReceiveDriver(t.door.term, t.door.config, t.door.user.protocol, "-r /p2 "));
}

TEST_F(Protocol, NoDriverNoTransfer) {
  SocketPair& caller = Remote();
  DebugOn();
  Program("xferdrv");
  const struct {
    const char* driver;
    const char* receiveLine;
  } cases[] = {{"", "can't find \r\n"}, {"nosuchdriver", "can't find nosuchdriver\r\n"}};
  for (const auto& c : cases) {
    t.door.config.Protodriver = c.driver;
    EXPECT_FALSE(Send("BBS.QWK"));
    EXPECT_FALSE(Receive("BBS.REP"));
    EXPECT_EQ(DebugText(), std::string("can't find protocol driver\r\nparams  /p2 \r\n") +
                               c.receiveLine);
    EXPECT_FALSE(t.dir.Exists("xferdrv.rec"));
    t.dir.Write("work/debug.txt", "");
    OpenDebugTrace(t.door);
  }
  caller.Receive();
}

TEST_F(Protocol, ThePacketTakesTheUpperCaseName) {
  Remote();
  t.dir.Write("work/brimdemo.qwk", "archived in lower case");
  Program("xferdrv", "cat BRIMDEMO.QWK > ../sent");
  EXPECT_TRUE(Send("brimdemo.qwk"));
  EXPECT_EQ(t.dir.Read("sent"), "archived in lower case");
  EXPECT_TRUE(t.dir.Exists("work/BRIMDEMO.QWK"));
  EXPECT_FALSE(t.dir.Exists("work/brimdemo.qwk"));
}

TEST_F(Protocol, LocalSessionsCopyAndReceiveNothing) {
  Program("xferdrv");
  t.door.config.Protodriver = "xferdrv";
  t.dir.MakeDir("down");
  t.door.config.DstPath = t.dir / "down";
  t.dir.Write("work/BBS.QWK", "packet");
  t.console.PushKeys("\r");
  EXPECT_TRUE(Send("BBS.QWK"));
  EXPECT_EQ(t.dir.Read("down/BBS.QWK"), "packet");
  EXPECT_FALSE(Receive("BBS.REP"));
  EXPECT_FALSE(t.dir.Exists("xferdrv.rec"));
}

// The shipped driver script: the first word of the configured arguments
// names the lrzsz program, "/p<port>" is dropped, the exit status is the
// program's. Stand-ins for lrzsz come first on the PATH.
TEST_F(Protocol, DriverScriptRunsTheNamedLrzszProgram) {
  Remote();
  // The script looks programs up on the PATH it inherits from the process.
  struct ScopedPath {
    explicit ScopedPath(const std::string& path) : old(getenv("PATH") ? getenv("PATH") : "") {
      setenv("PATH", path.c_str(), 1);
    }
    ~ScopedPath() { setenv("PATH", old.c_str(), 1); }
    std::string old;
  } path(t.dir / "bin" + ":/usr/bin:/bin");
  t.door.config.Protodriver = std::string(BRIM_SOURCE_DIR) + "/tools/brim-xfer";
  const struct {
    int32_t protocol;
    bool send;
    const char *arguments, *program, *args;
    int status;
  } cases[] = {
      {protocol::kZmodem, true, "sz -q -b", "sz", "[-q][-b][BBS.QWK]", 0},
      {protocol::kZmodem, false, "rz -y", "rz", "[-y]", 0},
      {protocol::kYmodem, true, "sb", "sb", "[BBS.QWK]", 0},
      {protocol::kYmodem, false, "rb /pX", "rb", "[/pX]", 0},
      {protocol::kXmodem, true, "sx", "sx", "[BBS.QWK]", 0},
      {protocol::kXmodem, false, "rx BBS.REP", "rx", "[BBS.REP]", 0},
      {protocol::kZmodem, true, "sz", "sz", "[BBS.QWK]", 128},
  };
  for (const auto& c : cases) {
    t.door.user.protocol = c.protocol;
    t.door.config.zsend = t.door.config.zrec = t.door.config.ysend = t.door.config.yrec =
        t.door.config.xsend = t.door.config.xrec = c.arguments;
    Program(c.program, "", c.status);
    const bool done = c.send ? Send("BBS.QWK") : Receive("BBS.REP");
    EXPECT_EQ(done, c.status == 0) << c.arguments;
    EXPECT_EQ(Recorded(c.program).args, c.args) << c.arguments;
    EXPECT_EQ(Recorded(c.program).cwd, work()) << c.arguments;
  }
  // Anything but an lrzsz program is refused.
  for (const char* arguments : {"", "sh -c id", "/usr/bin/sz"}) {
    t.door.config.zsend = arguments;
    t.door.user.protocol = protocol::kZmodem;
    EXPECT_FALSE(Send("BBS.QWK")) << arguments;
  }
}

class LocalCopy : public TransferTest {
 protected:
  LocalCopy() {
    t.fs->SetDrives({{'C', t.dir.path()}});
    t.dir.MakeDir("PACKETS");
    t.dir.Write("work/BBS.QWK", "the packet");
    DebugOn();
  }
};

// The path stays as typed, for the next offer and in messages; the copy
// adds the separator the path uses.
TEST_F(LocalCopy, TypedPathStaysAsTypedAndIsTheNextDefault) {
  t.console.PushKeys("C:\\PACKETS\r");
  EXPECT_TRUE(CopyPacketLocally(t.door.term, t.door.config, "BBS.QWK"));
  EXPECT_EQ(t.door.config.DstPath, "C:\\PACKETS");
  EXPECT_EQ(t.dir.Read("PACKETS/BBS.QWK"), "the packet");
  EXPECT_NE(ScreenText().find(" Local download path : C:\\PACKETS"), std::string::npos);

  // Enter takes the offered path again.
  t.dir.Write("work/BBS.QWK", "the next packet");
  t.console.PushKeys("\r");
  EXPECT_TRUE(CopyPacketLocally(t.door.term, t.door.config, "BBS.QWK"));
  EXPECT_EQ(t.dir.Read("PACKETS/BBS.QWK"), "the next packet");
  EXPECT_EQ(DebugText(), "destin is C:\\PACKETS\\\r\ndestin is C:\\PACKETS\\\r\n");

  // ESC clears the field: what is typed after it is the path.
  const std::string linux = t.dir.path() + "/PACKETS";
  t.console.PushKeys("\x1b" + linux + "\r");
  EXPECT_TRUE(CopyPacketLocally(t.door.term, t.door.config, "BBS.QWK"));
  EXPECT_EQ(t.door.config.DstPath, linux);
  EXPECT_NE(DebugText().find("destin is " + linux + "/\r\n"), std::string::npos);
}

TEST_F(LocalCopy, MissingDirectoryEmptyPathAndFailedCopy) {
  t.console.PushKeys("/nonexistent/dir\r ");  // the blank answers the pause
  EXPECT_FALSE(CopyPacketLocally(t.door.term, t.door.config, "BBS.QWK"));
  const std::string screen = ScreenText();
  EXPECT_NE(screen.find("Download path /nonexistent/dir does not exist!!"), std::string::npos);
  EXPECT_EQ(DebugText(), "destin is /nonexistent/dir/\r\nDL path /nonexistent/dir/does not exist.\r\n");
  // The pause ends its line: the next message starts in column 1.
  EXPECT_EQ(t.door.term.screen.WhereX(), 1);

  t.door.config.DstPath = "";
  t.console.PushKeys("\r");
  EXPECT_FALSE(CopyPacketLocally(t.door.term, t.door.config, "BBS.QWK"));
  EXPECT_NE(DebugText().find("no dest path for package\r\n"), std::string::npos);

  t.door.config.DstPath = "C:\\PACKETS";
  t.console.PushKeys("\r ");
  EXPECT_FALSE(CopyPacketLocally(t.door.term, t.door.config, "MISSING.QWK"));
  EXPECT_NE(ScreenText().find("problem copying file"), std::string::npos);
  EXPECT_FALSE(t.console.KeyPressed());
}

}  // namespace
}  // namespace brim::test
