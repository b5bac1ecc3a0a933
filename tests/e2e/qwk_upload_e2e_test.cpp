// The real brim binary on the sample BBS taking a remote caller's QWK
// replies: the caller's packet, a zip made by 7zz, goes over the line with
// sz through the shipped driver script (the door runs rz), and the replies
// appear in the sample's message bases with their lines.
#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "e2e_support.h"
#include "sample_board.h"
#include "support/qwk_reply_file.h"
#include "support/test_door.h"

namespace brim::test {
namespace {

TEST(QwkUpload, RemoteCallerSendsRepliesWithZmodem) {
  if (!Installed({"7zz", "sz"})) GTEST_SKIP() << "7zz or lrzsz missing";
  SampleBoard board;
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
  // The reader names its packet in lower case.
  ASSERT_EQ(Zip(board.dir / "outbox", "brimdemo.rep", "BRIMDEMO.MSG"), 0);

  // The door stays in Blue Wave mode: U takes a QWK reply all the same.
  RemoteCall call(board.dir, board.Path());
  ASSERT_TRUE(call.Expect("Brim Command: ")) << call.Seen();
  call.Send("U");
  ASSERT_TRUE(call.Expect("Upload your reply packet now (BRIMDEMO.NEW or BRIMDEMO.REP)."));
  // From here the line belongs to the two Zmodem programs.
  ASSERT_TRUE(call.Expect("Start Sending Your Files Now Or Press Ctrl-X Many Times To Abort..."));
  EXPECT_EQ(call.RunOnLine(board.dir / "outbox", {"sz", "brimdemo.rep"}), 0);
  ASSERT_TRUE(call.Expect("Posted on BRIM_CHAT")) << call.Seen();
  ASSERT_TRUE(call.Expect("Posted on LOCAL"));
  ASSERT_TRUE(call.Expect("2 replies posted, 0 not posted"));
  ASSERT_TRUE(call.Expect("Press any key..."));
  call.Send(" ");
  ASSERT_TRUE(call.Expect("Brim Command: "));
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
                         "\x01REPLY: 1:234/10 00c0ffee\r"
                         "Thanks for asking\\.\rI use a QWK reader\\.\r"
                         " \\* Origin: Brim Sample BBS - the demo \\(1:234/5\\)\r\r")))
      << r.text;

  const auto locals = ReadPosted(reader.door, "S" + board.Area("LOCAL").path);
  ASSERT_FALSE(locals.empty());
  EXPECT_EQ(locals.back().subject, "Hello");
  EXPECT_EQ(locals.back().text, "Hello, local callers.\r\r");

  EXPECT_EQ(board.dir.Read("bbs/echotoss.log"), "BRIM_CHAT\nLOCAL\n");
  const std::string log = board.dir.Read("Brim1.LOG");
  EXPECT_NE(log.find("% Uploaded BRIMDEMO.new\r\n"), std::string::npos) << log;
  EXPECT_NE(log.find("% Cleaning work directory\r\n"), std::string::npos);
}

}  // namespace
}  // namespace brim::test
