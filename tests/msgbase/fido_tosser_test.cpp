// The Fido store against a real Linux tosser (Debian's crashmail): what the
// door writes into a *.MSG echomail area must be exported, the first
// message of an empty area included.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "msgbase/fido_base.h"
#include "support/test_door.h"

namespace brim {
namespace {

class FidoTosser : public ::testing::Test {
 protected:
  void SetUp() override {
    if (std::system("command -v crashmail >/dev/null 2>&1") != 0) GTEST_SKIP() << "crashmail missing";
    for (const char* d : {"in", "out", "tmp", "echo", "bad", "net"}) t.dir.MakeDir(d);
    const std::string root = t.dir.path();
    t.dir.Write("crashmail.prefs",
                "SYSOP \"Sy Sop\"\nLOGFILE \"" + root + "/crashmail.log\"\nLOGLEVEL 6\n"
                "DUPEFILE \"" + root + "/dupes\" 200\nSTATSFILE \"" + root + "/stats\"\n"
                "DEFAULTZONE 1\nINBOUND \"" + root + "/in\"\nOUTBOUND \"" + root + "/out\"\n"
                "TEMPDIR \"" + root + "/tmp\"\nCREATEPKTDIR \"" + root + "/tmp\"\n"
                "PACKETDIR \"" + root + "/out\"\nMSG_HIGHWATER\n"
                "AKA 1:234/5.0\nNODE 1:234/10.0 \"\" \"\"\n"
                "NETMAIL \"NETMAIL\" 1:234/5.0 MSG \"" + root + "/net\"\n"
                "AREA \"BAD\" 1:234/5.0 MSG \"" + root + "/bad\"\n"
                "AREA \"BRIM_CHAT\" 1:234/5.0 MSG \"" + root + "/echo\"\nEXPORT 1:234/10.0\n");
  }

  // Posts an echomail message as the door does, into the echo area.
  void Post(const std::string& body) {
    FidoBase base(t.door.store);
    base.SetBasePath(t.dir / "echo");
    ASSERT_EQ(base.OpenBase(), Error{});
    base.BeginNewMessage();
    base.MarkLocal(true);
    base.SetFromName("Joe Caller");
    base.SetToName("All");
    base.SetSubject("Hello");
    base.SetDateText("03-05-00");
    base.SetTimeText("08:15");
    base.SetOrigAddress({1, 234, 5, 0});
    base.AppendText("\x01MSGID: 1:234/5 0000000" + std::to_string(++serial) + "\r" + body +
                    "\r--- Brim\r * Origin: Brim test (1:234/5)\r");
    ASSERT_EQ(base.CommitMessage(), Error{});
    EXPECT_TRUE(base.CloseBase().ok());
  }

  // Runs a scan; gives everything the tosser packed for the uplink since the
  // last call.
  std::string Scan() {
    const std::string command = "crashmail SETTINGS " + (t.dir / "crashmail.prefs") + " SCAN >/dev/null 2>&1";
    EXPECT_EQ(std::system(command.c_str()), 0);
    std::string packets;
    for (const auto& e : std::filesystem::directory_iterator(t.dir / "out")) {
      if (e.path().extension() != ".pkt") continue;
      packets += t.dir.Read("out/" + e.path().filename().string());
      std::filesystem::remove(e.path());
    }
    return packets;
  }

  test::TestDoor t;
  int serial = 0;
};

TEST_F(FidoTosser, ExportsTheFirstReplyOfAnEmptyAreaAndTheNext) {
  Post("The first reply here.");
  const std::string first = Scan();
  EXPECT_NE(first.find("AREA:BRIM_CHAT\r"), std::string::npos) << t.dir.Read("crashmail.log");
  EXPECT_NE(first.find("The first reply here.\r"), std::string::npos);
  // The tosser keeps its high-water mark in 1.msg; the message is untouched.
  EXPECT_NE(t.dir.Read("echo/2.msg").find("The first reply here."), std::string::npos);

  Post("The second one.");
  const std::string second = Scan();
  EXPECT_NE(second.find("The second one.\r"), std::string::npos);
  EXPECT_EQ(second.find("The first reply here."), std::string::npos);
}

}  // namespace
}  // namespace brim
