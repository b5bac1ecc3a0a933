// The real brim binary taking a remote caller's QWK replies into Fido
// echomail and netmail areas, and Debian's crashmail exporting what it
// posted: the caller's packet is written as MultiMail writes one (status
// "*" for private, byte 127 blank, lines ending in 0xE3, the reader's tear
// line and a last line of one blank), zipped by 7zz and sent with sz; the
// tosser's outgoing packet must hold the replies with their AREA, MSGID,
// REPLY and origin lines and the netmail's destination. The same packet
// uploaded again posts nothing.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "e2e_support.h"
#include "sample_board.h"
#include "support/le_fields.h"
#include "support/posted_messages.h"
#include "support/qwk_reply_file.h"
#include "support/test_door.h"

namespace brim::test {
namespace {

using namespace sample::attr;

constexpr int kEchoConference = 7, kNetConference = 8;  // after the sample's six

sample::SampleMessage Received(std::string from, std::string to, std::string subject,
                               std::string text) {
  sample::SampleMessage m;
  m.from = std::move(from);
  m.to = std::move(to);
  m.subject = std::move(subject);
  m.date = "03-06-00";
  m.time = "10:00";
  m.text = std::move(text);
  return m;
}

// A Fido echomail area and a Fido netmail area, each already holding what
// the tosser brought in: 2.msg and 3.msg (1.msg is a tosser's high-water
// mark, never a message).
void AddFidoMail(sample::SampleBbs& bbs) {
  const std::string msg = bbs.root + "/bbs/msg";
  sample::SampleArea echo;
  echo.tag = "FIDO_ECHO";
  echo.description = "An echo in Fido messages";
  echo.path = msg + "/fidoecho";
  echo.baseType = 1;
  echo.attributes = kPrivate | kPublic | kEchomail | kRealNames;
  echo.access = "Normal";
  echo.origin = "Brim Sample BBS";
  echo.primary = {1, 234, 5, 0};
  echo.messages = {Received("Echo Writer", "All", "First", "\x01MSGID: 1:234/10 00c0ff00\rFirst.\r"),
                   Received("Echo Writer", "All", "Tossers", "\x01MSGID: 1:234/10 00c0ffee\r"
                                                             "Which tosser do you use?\r")};
  sample::SampleArea net = echo;
  net.tag = "FIDO_NET";
  net.description = "Netmail in Fido messages";
  net.path = msg + "/fidonet";
  net.attributes = kPrivate | kNetmail | kRealNames;
  net.messages = {Received("Far Away", kSampleCaller, "Hello", "\x01INTL 1:234/5 2:345/6\rHello.\r"),
                  Received("Far Away", kSampleCaller, "Question",
                           "\x01INTL 1:234/5 2:345/6\r\x01MSGID: 2:345/6 1a2b3c4d\rA question.\r")};
  for (sample::SampleMessage& m : net.messages) m.isPrivate = true;
  bbs.areas.push_back(echo);
  bbs.areas.push_back(net);
}

QwkReply MultiMailReply(int conference, std::string to, std::string subject, std::string reference,
                        std::string text) {
  QwkReply r;
  r.conference = std::to_string(conference);
  r.to = std::move(to);
  r.subject = std::move(subject);
  r.reference = std::move(reference);
  r.text = text + "\xE3" "--- MultiMail/Linux v0.52\xE3 ";
  return r;
}

std::string MultiMailPacket() {
  std::string file = QwkReplyFile({});
  const std::pair<char, QwkReply> replies[] = {
      {' ', MultiMailReply(kEchoConference, "Echo Writer", "Re: Tossers", "3", "Crashmail, here.")},
      {'*', MultiMailReply(kNetConference, "Far Away", "Re: Question", "3", "An answer.")},
      {'*', MultiMailReply(1, "Jane Caller", "Between us", "2", "Private, please.")},
      // Netmail without the message it answers has no address.
      {'*', MultiMailReply(2, "Someone", "Lost", "", "Where to?")},
  };
  for (const auto& [status, reply] : replies) {
    std::string blocks = QwkReplyBlocks(reply);
    blocks[0] = status;
    file += blocks;
  }
  return file;
}

// One message of a type-2 packet: the addresses of its header and its
// texts.
struct PackedMessage {
  uint16_t origNode = 0, destNode = 0, origNet = 0, destNet = 0;
  std::string to, from, subject, text;
};

std::string CString(const std::string& s, size_t& at) {
  const size_t end = s.find('\0', at);
  const std::string out = s.substr(at, end - at);
  at = end == std::string::npos ? s.size() : end + 1;
  return out;
}

std::vector<PackedMessage> ReadPacket(const std::string& pkt) {
  std::vector<PackedMessage> out;
  size_t at = 58;  // the packet header
  while (at + 34 <= pkt.size() && U16At(pkt, at) == 2) {
    PackedMessage m;
    m.origNode = U16At(pkt, at + 2);
    m.destNode = U16At(pkt, at + 4);
    m.origNet = U16At(pkt, at + 6);
    m.destNet = U16At(pkt, at + 8);
    at += 14 + 20;  // the fixed fields and the date
    m.to = CString(pkt, at);
    m.from = CString(pkt, at);
    m.subject = CString(pkt, at);
    m.text = CString(pkt, at);
    out.push_back(m);
  }
  return out;
}

// crashmail's settings: this BBS is 1:234/5 and sends everything through
// its hub 1:234/10, in unpacked packets.
void WriteTosserSettings(const SampleBoard& board) {
  const TempDir& d = board.dir;
  for (const char* sub : {"ftn", "ftn/in", "ftn/out", "ftn/tmp", "ftn/pkt", "ftn/bad"}) d.MakeDir(sub);
  const std::string ftn = d / "ftn";
  d.Write("ftn/crashmail.prefs",
          "SYSOP \"Sysop\"\nLOGFILE \"" + ftn + "/crashmail.log\"\nLOGLEVEL 6\n"
          "DUPEFILE \"" + ftn + "/dupes\" 200\nDUPEMODE BAD\n"
          "INBOUND \"" + ftn + "/in\"\nOUTBOUND \"" + ftn + "/out\"\nTEMPDIR \"" + ftn + "/tmp\"\n"
          "CREATEPKTDIR \"" + ftn + "/tmp\"\nPACKETDIR \"" + ftn + "/pkt\"\n"
          "AKA 1:234/5\nDOMAIN \"FidoNet\"\nNODE 1:234/10 \"\" \"\" PACKNETMAIL\n"
          "ROUTE \"*:*/*.*\" \"1:234/10\" 1:234/5\n"
          "NETMAIL \"NETMAIL\" 1:234/5 MSG \"" + board.Area("FIDO_NET").path + "\"\n"
          "AREA \"BAD\" 1:234/5 MSG \"" + ftn + "/bad\"\n"
          "AREA \"FIDO_ECHO\" 1:234/5 MSG \"" + board.Area("FIDO_ECHO").path + "\"\nEXPORT 1:234/10\n");
}

std::vector<PackedMessage> Exported(const SampleBoard& board) {
  std::vector<PackedMessage> out;
  for (const auto& entry : std::filesystem::directory_iterator(board.dir / "ftn/pkt"))
    for (const PackedMessage& m : ReadPacket(ReadHost(entry.path())))
      out.push_back(m);
  return out;
}

void Upload(RemoteCall& call, const SampleBoard& board, const std::string& summary) {
  call.Send("U");
  ASSERT_TRUE(call.Expect("Upload your reply packet now (BRIMDEMO.REP or BRIMDEMO.NEW)."));
  ASSERT_TRUE(call.Expect("Start Sending Your Files Now Or Press Ctrl-X Many Times To Abort..."));
  EXPECT_EQ(call.RunOnLine(board.dir / "outbox", {"sz", "BRIMDEMO.REP"}), 0);
  ASSERT_TRUE(call.Expect(summary)) << call.Seen();
  ASSERT_TRUE(call.Expect("Press any key..."));
  call.Send(" ");
  ASSERT_TRUE(call.Expect("QWK Command: "));
}

TEST(CrashmailExport, RepliesFromAMultiMailPacketLeaveWithTheirLines) {
  if (!Installed({"7zz", "sz", "crashmail"})) GTEST_SKIP() << "7zz, lrzsz or crashmail missing";
  SampleBoard board(kSampleCaller, "Brimtown", AddFidoMail);
  board.dir.MakeDir("outbox");
  board.dir.Write("outbox/BRIMDEMO.MSG", MultiMailPacket());
  ASSERT_EQ(Zip(board.dir / "outbox", "BRIMDEMO.REP", "BRIMDEMO.MSG"), 0);

  RemoteCall call(board.dir, board.Path());
  ASSERT_TRUE(call.Expect("Brim Command: ")) << call.Seen();
  call.Send("T");
  ASSERT_TRUE(call.Expect("QWK Command: "));
  Upload(call, board, "3 replies posted, 1 not posted");
  for (const char* line : {"Posted on FIDO_ECHO", "Posted on FIDO_NET", "Posted on LOCAL",
                           "Not posted on NETMAIL: netmail needs the message it answers"})
    EXPECT_NE(call.Seen().find(line), std::string::npos) << line;
  Upload(call, board, "0 replies posted, 4 not posted");
  call.Send("Q");
  EXPECT_EQ(call.ExitCode(), 0) << board.dir.Read("stderr");

  // Read back through the stores: one reply each, whatever was uploaded twice.
  TestDoor reader;
  const auto echo = ReadPosted(reader.door, "F" + board.Area("FIDO_ECHO").path);
  const auto net = ReadPosted(reader.door, "F" + board.Area("FIDO_NET").path);
  const auto local = ReadPosted(reader.door, "S" + board.Area("LOCAL").path);
  ASSERT_EQ(echo.size(), 3u);
  ASSERT_EQ(net.size(), 3u);
  EXPECT_EQ(local.size(), board.Area("LOCAL").messages.size());  // one deleted, one posted
  EXPECT_TRUE(local.back().isPrivate);
  EXPECT_EQ(local.back().subject, "Between us");
  EXPECT_EQ(net[2].dest, (NetAddress{2, 345, 6, 0}));
  EXPECT_TRUE(net[2].isPrivate);
  EXPECT_EQ(ReadPosted(reader.door, "S" + board.Area("NETMAIL").path).size(), 2u);
  EXPECT_TRUE(std::filesystem::exists(board.dir / "brimdupe.dat"));

  WriteTosserSettings(board);
  ASSERT_EQ(std::system(("crashmail SETTINGS " + (board.dir / "ftn/crashmail.prefs") +
                         " SCAN >/dev/null 2>&1").c_str()),
            0);
  const auto exported = Exported(board);
  ASSERT_EQ(exported.size(), 2u) << board.dir.Read("ftn/crashmail.log");
  const PackedMessage* toEcho = nullptr;
  const PackedMessage* toNet = nullptr;
  for (const PackedMessage& m : exported) (m.text.rfind("AREA:", 0) == 0 ? toEcho : toNet) = &m;
  ASSERT_TRUE(toEcho && toNet);

  EXPECT_EQ(toEcho->from, "Sysop");
  EXPECT_EQ(toEcho->subject, "Re: Tossers");
  EXPECT_TRUE(std::regex_search(
      toEcho->text,
      std::regex("^AREA:FIDO_ECHO\r\x01PID: Brim\r\x01MSGID: 1:234/5 [0-9A-F]{8}\r"
                 "\x01REPLY: 1:234/10 00c0ffee\rCrashmail, here\\.\r--- MultiMail/Linux v0\\.52\r"
                 " \\* Origin: Brim Sample BBS \\(1:234/5\\)\r\rSEEN-BY: ")))
      << ::testing::PrintToString(toEcho->text);

  EXPECT_EQ(toNet->to, "Far Away");
  EXPECT_EQ(toNet->destNet, 345);
  EXPECT_EQ(toNet->destNode, 6);
  EXPECT_EQ(toNet->origNet, 234);
  EXPECT_EQ(toNet->origNode, 5);
  EXPECT_TRUE(std::regex_search(
      toNet->text, std::regex("^\x01INTL 2:345/6 1:234/5\r\x01PID: Brim\r\x01MSGID: 1:234/5 [0-9A-F]{8}\r"
                              "\x01REPLY: 2:345/6 1a2b3c4d\rAn answer\\.\r--- MultiMail/Linux v0\\.52\r")))
      << ::testing::PrintToString(toNet->text);
}

}  // namespace
}  // namespace brim::test
