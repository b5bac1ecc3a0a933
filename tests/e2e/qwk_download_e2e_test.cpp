// The real brim binary on the sample BBS downloading the caller's mail as a
// QWK packet: a remote caller on a socket receives it with rz through the
// shipped driver script, a caller who cancels keeps his new mail, and a
// local session copies the packet into the directory the sysop types.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "e2e_support.h"
#include "sample_board.h"
#include "support/qwk_packet.h"

namespace brim::test {
namespace {

// --- what the packet must hold, from the sample's own description ---------

// The lines a QWK reader shows, by the packet's rules: line feeds and soft
// returns carry nothing, lines wrap at 78 after their last blank, and the
// text ends before the first line that begins with "SEEN-BY:".
std::string PackedText(const std::string& stored) {
  const std::string clean = ReaderText(stored);
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < clean.size()) {
    const size_t cr = clean.find('\r', start);
    lines.push_back(clean.substr(start, cr == std::string::npos ? std::string::npos : cr - start));
    start = cr == std::string::npos ? clean.size() : cr + 1;
  }
  std::string out;
  for (std::string rest : lines) {
    if (rest.starts_with("SEEN-BY:")) break;
    while (rest.size() >= 78) {
      const size_t blank = rest.substr(0, 78).find_last_of(' ');
      const size_t take = blank == std::string::npos ? 78 : blank + 1;
      out += rest.substr(0, take) + '\xE3';
      rest.erase(0, take);
      if (!rest.empty() && rest[0] == ' ') rest.erase(0, 1);
    }
    out += rest + '\xE3';
  }
  return out;
}

uint32_t Blocks(size_t length) {
  if (length == 0) return 2;
  if (length < 128) return 3;
  return static_cast<uint32_t>((length + 127) / 128 + 1);
}

std::string Field(const std::string& s, size_t width) {
  std::string f = s.substr(0, width);
  return f + std::string(width - f.size(), ' ');
}

struct Expected {
  QwkMessage header;
  std::string lines;
};

// The header and lines of every message the caller may take, in packing
// order; private mail is marked.
std::vector<Expected> ExpectedPacket(const sample::SampleBbs& bbs, const std::vector<int>& slots) {
  std::vector<Expected> out;
  for (const TakenMessage& t : MessagesForTheCaller(bbs, slots)) {
    const sample::SampleMessage& m = *t.message;
    Expected e;
    e.header.status = m.isPrivate ? '*' : ' ';
    e.header.number = Field(std::to_string(t.number), 7);
    e.header.date = m.date;
    e.header.time = m.time;
    e.header.to = Field(m.to, 25);
    e.header.from = Field(m.from, 25);
    e.header.subject = Field(m.subject, 25);
    e.header.conference = static_cast<uint16_t>(t.slot);
    e.lines = PackedText(m.text);
    e.header.blocks = Blocks(e.lines.size());
    out.push_back(e);
  }
  return out;
}

// Areas 2, 4, 5 and 6 join area 1, which a first caller has already;
// then QWK format, D, yes, no automatic logoff.
void AskForTheMail(RemoteCall& call) {
  ASSERT_NO_FATAL_FAILURE(AddDefaultAreas(call, "2,4,5,6"));
  call.Send("Q");
  ASSERT_TRUE(call.Expect("Brim Command: "));
  call.Send("T");
  ASSERT_TRUE(call.Expect("QWK Command: "));
  call.Send("D");
  ASSERT_TRUE(call.Expect("Do you want to download these messages in QWK format ? ")) << call.Seen();
  call.Send("Y");
  ASSERT_TRUE(call.Expect("Automatic LOGOFF after download (y/N) ?"));
  // The line belongs to the caller's transfer program from here on: the
  // sender's first header must reach it, not this reader.
  call.Send("N");
}

TEST(QwkDownload, RemoteCallerReceivesTheMailWithZmodem) {
  SampleBoard board;
  const std::vector<uint32_t> before = board.LastReads();
  EXPECT_EQ(before, std::vector<uint32_t>(5, 0));
  RemoteCall call(board.dir, board.Path());
  AskForTheMail(call);
  board.dir.MakeDir("inbox");
  EXPECT_EQ(call.RunOnLine(board.dir / "inbox", {"rz"}), 0);
  // The menu comes back after the tail of the transfer has been dropped,
  // so rz, gone by then, cannot take its first bytes.
  ASSERT_TRUE(call.Expect("QWK Command: ")) << call.Seen();
  call.Send("Q");
  EXPECT_EQ(call.ExitCode(), 0) << board.dir.Read("stderr");

  const std::string packet = board.dir / "inbox/BRIMDEMO.QWK";
  const std::string listing = brim::test::Run("unzip -l " + packet);
  for (const char* name : {" control.dat\n", " messages.dat\n", " door.id\n", " TOREADER.EXT\n",
                           " brimdemo.txt\n"})
    EXPECT_NE(listing.find(name), std::string::npos) << name << listing;
  EXPECT_NE(listing.find("5 files"), std::string::npos) << listing;

  const std::vector<QwkMessage> got = ReadQwkMessages(brim::test::Run("unzip -p " + packet + " messages.dat"));
  // Jane's private message to Bob in LOCAL is not this caller's.
  for (const QwkMessage& m : got) EXPECT_EQ(m.subject.find("Not for you"), std::string::npos);
  const std::vector<Expected> want = ExpectedPacket(board.bbs, {1, 2, 4, 5, 6});
  ASSERT_EQ(got.size(), want.size());
  for (size_t i = 0; i < want.size(); ++i) {
    SCOPED_TRACE("message " + std::to_string(i + 1) + ": " + want[i].header.subject);
    const QwkMessage& g = got[i];
    const QwkMessage& w = want[i].header;
    EXPECT_EQ(g.status, w.status);
    EXPECT_EQ(g.number, w.number);
    EXPECT_EQ(g.date, w.date);
    EXPECT_EQ(g.time, w.time);
    EXPECT_EQ(g.to, w.to);
    EXPECT_EQ(g.from, w.from);
    EXPECT_EQ(g.subject, w.subject);
    EXPECT_EQ(g.conference, w.conference);
    EXPECT_EQ(g.blocks, w.blocks);
    EXPECT_EQ(QwkLines(g.text), want[i].lines);
  }
  const std::string control = brim::test::Run("unzip -p " + packet + " control.dat");
  EXPECT_NE(control.find("\r\n0\r\n" + std::to_string(want.size()) + "\r\n4\r\n1\r\nLOCAL\r\n"),
            std::string::npos)
      << control;

  // Every area moved on to its last packed message (area 1's fifth message
  // is deleted; the Fido area's messages are 2.msg and 3.msg).
  EXPECT_EQ(board.LastReads(), (std::vector<uint32_t>{4, 2, 2, 3, 1}));
}

TEST(QwkDownload, CallerWhoCancelsKeepsTheNewMail) {
  SampleBoard board;
  RemoteCall call(board.dir, board.Path());
  AskForTheMail(call);
  EXPECT_EQ(call.CancelOnLine(), 0);
  ASSERT_TRUE(call.Expect("It appears there was an error (FileXfer).")) << call.Seen();
  ASSERT_TRUE(call.Expect("Press any key..."));
  call.Send(" ");
  ASSERT_TRUE(call.Expect("QWK Command: "));
  call.Send("Q");
  EXPECT_EQ(call.ExitCode(), 0) << board.dir.Read("stderr");
  EXPECT_EQ(board.LastReads(), std::vector<uint32_t>(5, 0));
  EXPECT_NE(board.dir.Read("Brim1.LOG").find("% Result of transfer:FAILED"), std::string::npos);
}

TEST(QwkDownload, LocalSessionCopiesThePacketWhereTheSysopSays) {
  if (!Installed({"tmux"})) GTEST_SKIP() << "tmux missing";
  SampleBoard board;
  LocalSession local(board.dir, board.Path());
  ASSERT_TRUE(local.Shows("[OS/2] Brim Command:")) << local.Screen();
  local.Keys("t");
  ASSERT_TRUE(local.Shows("[OS/2] QWK Command:")) << local.Screen();
  local.Keys("d");  // the first caller's area 1
  ASSERT_TRUE(local.Shows("in QWK format ?")) << local.Screen();
  local.Keys("y");
  ASSERT_TRUE(local.Shows("Automatic LOGOFF after download (y/N) ?")) << local.Screen();
  local.Keys("n");
  ASSERT_TRUE(local.Shows("Local download path :")) << local.Screen();
  // The drive letter of ini.os2 keeps the typed path short.
  local.Keys("C-y");
  local.Keys("-l 'P:\\'");
  local.Keys("Enter");
  ASSERT_TRUE(local.Shows("[OS/2] QWK Command:")) << local.Screen();
  local.Keys("q");
  ASSERT_TRUE(local.Ended());
  EXPECT_EQ(board.dir.Read("exit"), "0\n");

  const std::string listing = brim::test::Run("unzip -l " + (board.dir / "packets/BRIMDEMO.QWK"));
  EXPECT_NE(listing.find(" messages.dat\n"), std::string::npos) << listing;
  EXPECT_EQ(board.LastReads(), (std::vector<uint32_t>{4, 0, 0, 0, 0}));
}

}  // namespace
}  // namespace brim::test
