// The real brim binary on the sample BBS downloading the caller's mail as a
// QWK packet: a remote caller on a socket receives it with rz through the
// shipped driver script, a caller who cancels keeps his new mail, and a
// local session copies the packet into the directory the sysop types.
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "sample_bbs/sample_bbs.h"
#include "e2e_support.h"
#include "sample_board.h"
#include "support/qwk_packet.h"
#include "support/temp_dir.h"

namespace brim::test {
namespace {

using namespace std::chrono_literals;

// --- what the packet must hold, from the sample's own description ---------

// The lines a QWK reader shows, by the packet's rules: line feeds and soft
// returns carry nothing, lines wrap at 78 after their last blank, and the
// text ends before its first SEEN-BY line.
std::string PackedText(const std::string& stored) {
  std::string clean;
  for (char c : stored) {
    if (c == '\0') break;
    if (c != '\n' && c != '\x8D') clean += c;
  }
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < clean.size()) {
    const size_t cr = clean.find('\r', start);
    lines.push_back(clean.substr(start, cr == std::string::npos ? std::string::npos : cr - start));
    start = cr == std::string::npos ? clean.size() : cr + 1;
  }
  std::string out;
  for (std::string rest : lines) {
    if (rest.find("SEEN-BY") != std::string::npos) break;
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

// Every message the caller may take from the areas, in packing order: all
// of a public area, and in a private one only the mail to the caller.
std::vector<Expected> ExpectedPacket(const sample::SampleBbs& bbs, const std::vector<int>& slots) {
  std::vector<Expected> out;
  for (int n : slots) {
    const sample::SampleArea& a = bbs.areas[static_cast<size_t>(n) - 1];
    int number = 0;
    for (const sample::SampleMessage& m : a.messages) {
      ++number;
      if (m.deleted) continue;
      const bool toCaller = SameName(m.to, kSampleCaller);
      if (!(a.attributes & sample::attr::kPublic) && !(m.isPrivate && toCaller)) continue;
      Expected e;
      e.header.status = toCaller ? '*' : ' ';
      e.header.number = Field(std::to_string(number), 7);
      e.header.date = m.date;
      e.header.time = m.time;
      e.header.to = Field(m.to, 25);
      e.header.from = Field(m.from, 25);
      e.header.subject = Field(m.subject, 25);
      e.header.conference = static_cast<uint16_t>(n);
      e.lines = PackedText(m.text);
      e.header.blocks = Blocks(e.lines.size());
      out.push_back(e);
    }
  }
  return out;
}

// Areas 2, 4, 5 and 6 join area 1, which a first caller has already;
// then QWK format, D, yes, no automatic logoff.
void AskForTheMail(RemoteCall& call) {
  ASSERT_TRUE(call.Expect("Brim Command: ")) << call.Seen();
  call.Send("C");
  ASSERT_TRUE(call.Expect("Configure Command: "));
  call.Send("D");
  ASSERT_TRUE(call.Expect("[Q]uit "));
  call.Send("2,4,5,6\r");
  ASSERT_TRUE(call.Expect("[Q]uit "));
  call.Send("Q");
  ASSERT_TRUE(call.Expect("Configure Command: "));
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
  RemoteCall call(board);
  AskForTheMail(call);
  board.dir.MakeDir("inbox");
  EXPECT_EQ(call.RunOnLine(board.dir / "inbox", {"rz"}), 0);
  // rz may take the menu's first bytes with the end of the transfer, so the
  // Q goes ahead without waiting for the prompt.
  call.Send("Q");
  EXPECT_EQ(call.ExitCode(), 0) << board.dir.Read("stderr");

  const std::string packet = board.dir / "inbox/BRIMDEMO.QWK";
  const std::string listing = brim::test::Run("unzip -l " + packet);
  for (const char* name : {" control.dat\n", " messages.dat\n", " door.id\n", " brimdemo.txt\n"})
    EXPECT_NE(listing.find(name), std::string::npos) << name << listing;
  EXPECT_NE(listing.find("4 files"), std::string::npos) << listing;

  const std::vector<QwkMessage> got = ReadQwkMessages(brim::test::Run("unzip -p " + packet + " messages.dat"));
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
  // is deleted).
  EXPECT_EQ(board.LastReads(), (std::vector<uint32_t>{4, 2, 2, 2, 1}));
}

TEST(QwkDownload, CallerWhoCancelsKeepsTheNewMail) {
  SampleBoard board;
  RemoteCall call(board);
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
  if (system("command -v tmux >/dev/null 2>&1") != 0) GTEST_SKIP() << "tmux missing";
  SampleBoard board;
  Tmux tmux(board.dir);
  tmux.Start("cd " + board.dir.path() + " && PATH=" + board.Path() + " TERM=xterm-256color " +
             BRIM_BINARY + " /L /S100 /ZSYSOP; echo $? > " + board.dir.path() + "/exit; sleep 60");
  const auto shows = [&](const std::string& text) {
    return WaitFor([&] { return tmux.Screen().find(text) != std::string::npos; }, 30s);
  };
  ASSERT_TRUE(shows("[OS/2] Brim Command:")) << tmux.Screen();
  tmux.Keys("t");
  ASSERT_TRUE(shows("[OS/2] QWK Command:")) << tmux.Screen();
  tmux.Keys("d");  // the first caller's area 1
  ASSERT_TRUE(shows("in QWK format ?")) << tmux.Screen();
  tmux.Keys("y");
  ASSERT_TRUE(shows("Automatic LOGOFF after download (y/N) ?")) << tmux.Screen();
  tmux.Keys("n");
  ASSERT_TRUE(shows("Local download path :")) << tmux.Screen();
  // The drive letter of ini.os2 keeps the typed path short.
  tmux.Keys("C-y");
  tmux.Keys("-l 'P:\\'");
  tmux.Keys("Enter");
  ASSERT_TRUE(shows("[OS/2] QWK Command:")) << tmux.Screen();
  tmux.Keys("q");
  ASSERT_TRUE(WaitFor([&] { return board.dir.Exists("exit") && !board.dir.Read("exit").empty(); }));
  EXPECT_EQ(board.dir.Read("exit"), "0\n");

  const std::string listing = brim::test::Run("unzip -l " + (board.dir / "packets/BRIMDEMO.QWK"));
  EXPECT_NE(listing.find(" messages.dat\n"), std::string::npos) << listing;
  EXPECT_EQ(board.LastReads(), (std::vector<uint32_t>{4, 0, 0, 0, 0}));
}

}  // namespace
}  // namespace brim::test
