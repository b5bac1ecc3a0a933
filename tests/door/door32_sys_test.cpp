// DOOR32.SYS, the drop file of Linux BBSes, and the port it names: a
// descriptor the BBS leaves open, spoken to in telnet on a telnet socket.
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "door/caller_info.h"
#include "door/caller_io.h"
#include "door/runtime_fixture.h"
#include "platform/port.h"

namespace brim::test {
namespace {

// The lines in order are connection type, handle, baud rate, BBS name, user record, real name,
// alias, security level, time limit, emulation and node; the default type "2" is a telnet
// connection on handle 7.
std::vector<std::string> Door32(const std::string& type = "2", const std::string& handle = "7") {
  return {type,          handle, "115200", "Brim Demo BBS", "42", "John Doe",
          "Johnny",      "100",  "55",     "1",             "3"};
}

// Every line ends in CRLF, the last one too.
std::string Lines(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& l : lines) text += l + "\r\n";
  return text;
}

struct Door32Door {
  explicit Door32Door(const std::vector<std::string>& lines, std::vector<std::string> args = {})
      : t(std::move(args)) {
    // The command line is parsed first so /N and /Z are already set when the drop file is read.
    ParseCommandLine(t.door.term, t.door.caller);
    t.door.caller.dropPath = t.dir.path() + "\\";
    t.dir.Write("door32.sys", Lines(lines));  // found whatever its letter case
  }
  // The tests take -1 to mean reading finished without the door exiting.
  int Read() {
    return ExitCodeOf([&] { ReadDropFile(t.door.term, t.door.caller, droptype::kDoor32Sys); });
  }
  TestDoor t;
  CallerInfo& c = t.door.caller;
};

TEST(Door32Sys, FullFile) {
  Door32Door d(Door32());
  EXPECT_EQ(d.Read(), -1);
  EXPECT_FALSE(d.c.localMode);
  EXPECT_TRUE(d.c.telnet);
  EXPECT_EQ(d.c.portHandle, 7u);
  EXPECT_EQ(d.c.comPort, 7);
  EXPECT_EQ(d.c.baudRate, 115200);
  EXPECT_EQ(d.c.lockedRate, 115200);
  EXPECT_EQ(d.c.userRecord, 42);
  EXPECT_EQ(d.c.realName, "JOHN DOE");  // as /Z gives it
  EXPECT_EQ(d.c.userName, "Johnny");
  EXPECT_EQ(d.c.securityLevel, 100);
  EXPECT_EQ(d.c.timeLimit, 55);
  EXPECT_EQ(d.c.emulation, 1);
  EXPECT_EQ(d.c.node, 3);
}

// Only "2" is telnet; "1" and "3" are remote without telnet; "0", empty and non-numeric text mean
// local, where comPort stays 0 instead of the handle.
TEST(Door32Sys, ConnectionTypes) {
  const struct {
    const char* type;
    bool local, telnet;
  } cases[] = {{"0", true, false}, {"1", false, false}, {"2", false, true},
               {"3", false, false}, {"", true, false},  {"x", true, false}};
  for (const auto& c : cases) {
    Door32Door d(Door32(c.type));
    EXPECT_EQ(d.Read(), -1) << c.type;
    EXPECT_EQ(d.c.localMode, c.local) << c.type;
    EXPECT_EQ(d.c.telnet, c.telnet) << c.type;
    EXPECT_EQ(d.c.comPort, c.local ? 0 : 7) << c.type;
  }
}

TEST(Door32Sys, LinesThatDifferFromTheUsual) {
  auto lines = Door32();
  lines[6] = "";     // no alias: the real name
  lines[8] = "-5";   // a negative time leaves none rather than 65531 minutes
  lines[9] = "0";    // ASCII
  lines[10] = "0";   // no node: /N stands
  // /Z turns underscores into spaces and is uppercased, as the expected real name shows.
  Door32Door d(lines, {"/N4", "/Zthe_sysop"});
  EXPECT_EQ(d.Read(), -1);
  EXPECT_EQ(d.c.realName, "THE SYSOP");  // /Z names the caller
  EXPECT_EQ(d.c.userName, "John Doe");
  EXPECT_EQ(d.c.timeLimit, 0);
  EXPECT_EQ(d.c.emulation, 0);
  EXPECT_EQ(d.c.node, 4);
}

TEST(Door32Sys, ShortFileGivesZerosAndNoTime) {
  auto lines = Door32();
  // Only the first six lines remain, through the real name, so security level and time limit read
  // as 0.
  lines.resize(6);
  Door32Door d(lines);
  EXPECT_EQ(d.Read(), -1);
  EXPECT_EQ(d.c.realName, "JOHN DOE");
  EXPECT_EQ(d.c.securityLevel, 0);
  EXPECT_EQ(d.c.timeLimit, 0);
}

TEST(Door32Sys, MissingFileEndsWithCodeFour) {
  TestDoor t({"/P" + std::string("/no/such/node")});
  ParseCommandLine(t.door.term, t.door.caller);
  // The message uppercases the /P path and appends \DOOR32.SYS.
  EXPECT_EQ(ExitCodeOf([&] { ReadDropFile(t.door.term, t.door.caller, droptype::kDoor32Sys); }), 4);
  EXPECT_EQ(t.console.messages, "unable to find /NO/SUCH/NODE\\DOOR32.SYS\n");
}

// initdoor on a DOOR32.SYS naming `handle`, with the real descriptor ports.
struct LinuxNode {
  explicit LinuxNode(const std::string& handle) : t({"/P."}) {
    // A real descriptor port replaces the test port, so the handle must name an open descriptor.
    t.services.openPort = [](uint32_t h) { return platform::MakeFdPort(static_cast<int>(h)); };
    t.dir.Write("DOOR32.SYS", Lines(Door32("2", handle)));
    t.door.config.DropType = droptype::kDoor32Sys;
  }
  TestDoor t;
};

TEST(Door32Sys, ADescriptorThatIsNotOpenEndsWithCodeFive) {
  LinuxNode n("999");
  EXPECT_EQ(ExitCodeOf([&] { initdoor(n.t.door.term, n.t.door.caller, n.t.door.config); }), 5);
  // Matching "rror initializing" accepts either case of the first letter.
  EXPECT_NE(n.t.console.messages.find("rror initializing"), std::string::npos);
}

TEST(Door32Sys, TelnetSocketGetsTelnetAndUtf8WhenAsked) {
  SocketPair line;
  // The door's end of the socket pair is passed as the handle.
  LinuxNode n(std::to_string(line.doorFd()));
  n.t.door.config.Utf8Output = true;
  initdoor(n.t.door.term, n.t.door.caller, n.t.door.config);
  ASSERT_NE(n.t.door.term.port, nullptr);
  EXPECT_TRUE(n.t.door.term.port->telnet());
  FlushOutput(n.t.door.term);
  // Drains whatever initdoor sent.
  line.Receive(0);
  WriteRaw(n.t.door.term, "\xC9\xFF");
  FlushOutput(n.t.door.term);
  // With Utf8Output, each byte leaves as its UTF-8 character.
  EXPECT_EQ(line.Receive(), "╔\u00A0");
  // A telnet IAC WILL ECHO negotiation comes before "y", and CR arrives followed by NUL as in
  // telnet; the door must swallow both, leaving only 'y' and '\r'.
  line.Send(std::string("\xFF\xFB\x01y\r\0", 6));
  EXPECT_EQ(GetKey(n.t.door.term), 'y');
  EXPECT_EQ(GetKey(n.t.door.term), '\r');
  EXPECT_FALSE(KeyWaiting(n.t.door.term));
}

}  // namespace
}  // namespace brim::test
