// The real brim binary on the sample BBS taking a remote caller's Blue Wave
// replies: the caller's packet, a zip made by 7zz, goes over the line with
// sz through the shipped driver script (the door runs rz), the sample's
// configured extraction unpacks it, and the replies appear in the sample's
// Squish and Fido areas with their control, tear and origin lines.
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "e2e_support.h"
#include "sample_board.h"
#include "support/bluewave_reply_file.h"
#include "support/posted_messages.h"
#include "support/test_door.h"

namespace brim::test {
namespace {

const std::string kTear = "--- BRIM  1\\.00 Beta - OS/2\r";
const std::string kIds = "\x01PID: BRIM \r\x01MSGID: 1:234/5 [0-9A-F]{8}\r";

BwReply Reply(const std::string& tag, const std::string& subject, const std::string& file) {
  BwReply r;
  r.from = "SYSOP";
  r.tag = tag;
  r.subject = subject;
  r.textFile = file;
  return r;
}

// The caller's reader: an echomail reply, a crash netmail, a local reply
// whose tag the reader wrote in its own way, one to the Fido area, and one
// to an area the BBS does not have.
void PackReplies(const SampleBoard& board) {
  BwReply echo = Reply("BRIM_CHAT", "Re: Offline readers", "BRIMDEMO.001");
  echo.to = "Echo Writer";
  echo.replyTo = 1;
  BwReply netmail = Reply("NETMAIL", "Re: Netmail for you", "BRIMDEMO.002");
  netmail.to = "Far Away";
  netmail.attributes = 0x0010 | 0x0002;
  netmail.netmailAttributes = 0x0002 | 0x0080;
  netmail.zone = 2, netmail.net = 345, netmail.node = 6;
  const std::vector<BwReply> replies = {echo, netmail, Reply(" local ", "Hello", "BRIMDEMO.003"),
                                        Reply("FIDO_LOCAL", "Fido reply", "BRIMDEMO.004"),
                                        Reply("NOWHERE", "Lost", "BRIMDEMO.003")};
  board.dir.MakeDir("outbox");
  board.dir.Write("outbox/BRIMDEMO.UPL", UplFile(replies));
  board.dir.Write("outbox/BRIMDEMO.001", "Thanks.\r\nI use a Blue Wave reader.\r\n");
  board.dir.Write("outbox/BRIMDEMO.002", "Greetings back.\r\n");
  board.dir.Write("outbox/BRIMDEMO.003", "Hello, local callers.\r\n");
  board.dir.Write("outbox/BRIMDEMO.004", "In a file of its own.\r\n");
  ASSERT_EQ(Zip(board.dir / "outbox", "BRIMDEMO.NEW", "BRIMDEMO.UPL BRIMDEMO.00?"), 0);
}

TEST(BlueWaveUpload, RemoteCallerSendsRepliesWithZmodem) {
  if (!Installed({"7zz", "sz", "unzip"})) GTEST_SKIP() << "7zz, unzip or lrzsz missing";
  SampleBoard board;
  PackReplies(board);

  RemoteCall call(board.dir, board.Path());
  ASSERT_TRUE(call.Expect("Brim Command: ")) << call.Seen();
  call.Send("U");
  ASSERT_TRUE(call.Expect("Upload your reply packet now (BRIMDEMO.NEW or BRIMDEMO.REP)."));
  // From here the line belongs to the two Zmodem programs.
  ASSERT_TRUE(call.Expect("Start Sending Your Files Now Or Press Ctrl-X Many Times To Abort..."));
  EXPECT_EQ(call.RunOnLine(board.dir / "outbox", {"sz", "BRIMDEMO.NEW"}), 0);
  for (const char* tag : {"BRIM_CHAT", "NETMAIL", "LOCAL", "FIDO_LOCAL"})
    ASSERT_TRUE(call.Expect(std::string("Posted on ") + tag)) << call.Seen();
  ASSERT_TRUE(call.Expect("Not posted on NOWHERE: no such area"));
  ASSERT_TRUE(call.Expect("4 replies posted, 1 not posted"));
  ASSERT_TRUE(call.Expect("Press any key..."));
  call.Send(" ");
  ASSERT_TRUE(call.Expect("Brim Command: "));
  call.Send("Q");
  EXPECT_EQ(call.ExitCode(), 0) << board.dir.Read("stderr");

  TestDoor reader;
  const auto chat = ReadPosted(reader.door, "S" + board.Area("BRIM_CHAT").path);
  ASSERT_EQ(chat.size(), 3u);  // the sample's two and the reply
  EXPECT_EQ(chat[2].from, "Sysop");  // the sysop posts under the real name in an alias area
  EXPECT_EQ(chat[2].to, "Echo Writer");
  EXPECT_EQ(chat[2].subject, "Re: Offline readers");
  EXPECT_EQ(chat[2].replyTo, 1);
  EXPECT_EQ(chat[2].date, "03-05-00");
  EXPECT_TRUE(std::regex_match(
      chat[2].text, std::regex(kIds + "\x01REPLY: 1:234/10 00c0ffee\r"
                               "Thanks\\.\rI use a Blue Wave reader\\.\r" + kTear +
                               " \\* Origin: Brim Sample BBS - the demo \\(1:234/5 1:234/5\\.1\\)\r\r")))
      << chat[2].text;

  const auto netmail = ReadPosted(reader.door, "S" + board.Area("NETMAIL").path);
  ASSERT_EQ(netmail.size(), 3u);
  EXPECT_EQ(netmail[2].to, "Far Away");
  EXPECT_EQ(netmail[2].dest, (NetAddress{2, 345, 6, 0}));
  EXPECT_TRUE(netmail[2].isPrivate);
  EXPECT_TRUE(netmail[2].crash);
  EXPECT_TRUE(netmail[2].killSent);
  EXPECT_TRUE(std::regex_match(
      netmail[2].text,
      std::regex(kIds + "Greetings back\\.\r" + kTear + " \\* Origin: Brim Sample BBS \\(1:234/5\\)\r\r")))
      << netmail[2].text;

  const auto locals = ReadPosted(reader.door, "S" + board.Area("LOCAL").path);
  ASSERT_FALSE(locals.empty());
  EXPECT_EQ(locals.back().subject, "Hello");
  EXPECT_EQ(locals.back().text, "Hello, local callers.\r--- BRIM  1.00 Beta - OS/2\r"
                                " * Origin: Brim Sample BBS (0:0/0)\r\r");

  const auto fido = ReadPosted(reader.door, "F" + board.Area("FIDO_LOCAL").path);
  ASSERT_EQ(fido.size(), 3u);
  EXPECT_EQ(fido[2].subject, "Fido reply");
  EXPECT_EQ(fido[2].text, "In a file of its own.\r--- BRIM  1.00 Beta - OS/2\r"
                          " * Origin: Brim Sample BBS (0:0/0)\r\r");

  EXPECT_EQ(board.dir.Read("bbs/echotoss.log"), "BRIM_CHAT\nNETMAIL\nLOCAL\nFIDO_LOCAL\n");
  const std::string log = board.dir.Read("Brim1.LOG");
  for (const char* line : {"% Uploaded BRIMDEMO.new\r\n", "% Posted message on FIDO_LOCAL\r\n",
                           "% ! B/W ERROR: Couldn't match NOWHERE\r\n"})
    EXPECT_NE(log.find(line), std::string::npos) << line << log;
}

}  // namespace
}  // namespace brim::test
