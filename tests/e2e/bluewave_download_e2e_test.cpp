// The real brim binary on the sample BBS downloading the caller's mail as a
// Blue Wave packet: a remote caller who asked for two bulletins receives it
// with rz through the shipped driver script, and every file of the packet
// is read back record by record.
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <string>
#include <vector>

#include "e2e_support.h"
#include "sample_board.h"
#include "support/bluewave_packet.h"

namespace brim::test {
namespace {

std::string Lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

std::string Proper(const std::string& s) {
  std::string out = Lower(s);
  bool start = true;
  for (char& c : out) {
    const bool letter = std::isalpha(static_cast<unsigned char>(c)) != 0;
    if (letter && start) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    start = !letter;
  }
  return out;
}

struct Expected {
  BwFti header;
  std::string text;
};

// The header and text of every message the caller may take, in packing
// order; mail to the caller in a private area is personal.
std::vector<Expected> ExpectedPacket(const sample::SampleBbs& bbs, const std::vector<int>& slots) {
  std::vector<Expected> out;
  for (const TakenMessage& t : MessagesForTheCaller(bbs, slots)) {
    const sample::SampleMessage& m = *t.message;
    const bool personal = (t.area->attributes & sample::attr::kPrivate) && m.isPrivate && t.toCaller;
    Expected e;
    e.header.from = m.from;
    e.header.to = Proper(m.to);
    e.header.subject = m.subject;
    e.header.date = m.date + " " + m.time + (t.area->baseType == 1 ? "" : ":00");
    e.header.number = t.number;
    e.header.flags = personal ? (m.fileAttached ? 0x0011 : 0x0001) : 0;
    e.text = ReaderText(m.text);
    out.push_back(e);
  }
  return out;
}

// Areas 2, 4, 5 and 6 join area 1, which a first caller has already; the
// latest news and the welcome bulletin are asked for; then D in the Blue
// Wave format the session starts in, yes, no automatic logoff.
void AskForTheMail(RemoteCall& call) {
  ASSERT_NO_FATAL_FAILURE(AddDefaultAreas(call, "2,4,5,6"));
  call.Send("O");
  for (const char* answer : {"Y", "Y", "N", "N"}) {
    ASSERT_TRUE(call.Expect(" included ? "));
    call.Send(answer);
  }
  ASSERT_TRUE(call.Expect("Configure Command: "));
  call.Send("Q");
  ASSERT_TRUE(call.Expect("Brim Command: "));
  call.Send("D");
  ASSERT_TRUE(call.Expect("Do you want to download these messages in BlueWave format ? "))
      << call.Seen();
  call.Send("Y");
  ASSERT_TRUE(call.Expect("Automatic LOGOFF after download (y/N) ?"));
  call.Send("N");
}

TEST(BlueWaveDownload, RemoteCallerReceivesThePacketWithZmodem) {
  SampleBoard board;
  board.dir.Write("WELCOME.TXT", "Welcome!\r\n");
  board.dir.Write("news.txt", "News.\r\n");
  board.dir.Write("ini.os2", board.dir.Read("ini.os2") + "[general]\nWelcome=" +
                                 (board.dir / "WELCOME.TXT") + "\nLatest=" +
                                 (board.dir / "news.txt") + "\n");
  RemoteCall call(board.dir, board.Path());
  AskForTheMail(call);
  board.dir.MakeDir("inbox");
  EXPECT_EQ(call.RunOnLine(board.dir / "inbox", {"rz"}), 0);
  // The menu comes back after the tail of the transfer has been dropped,
  // so rz, gone by then, cannot take its first bytes.
  ASSERT_TRUE(call.Expect("Brim Command: ")) << call.Seen();
  call.Send("Q");
  EXPECT_EQ(call.ExitCode(), 0) << board.dir.Read("stderr");
  EXPECT_NE(board.dir.Read("Brim1.LOG").find("% Result of transfer:OK"), std::string::npos);

  std::vector<std::string> received;
  for (const auto& entry : std::filesystem::directory_iterator(board.dir / "inbox"))
    received.push_back(entry.path().filename().string());
  ASSERT_EQ(received.size(), 1u);
  const std::string name = received[0];
  // The root name, a weekday code and the session's first packet number.
  EXPECT_EQ(name.size(), 12u) << name;
  EXPECT_EQ(name.substr(0, 9), "BRIMDEMO.");
  EXPECT_EQ(name.back(), '1');

  const std::string packet = board.dir / ("inbox/" + name);
  const std::string listing = Lower(brim::test::Run("unzip -l " + packet));
  for (const char* file : {" brimdemo.inf\n", " brimdemo.fti\n", " brimdemo.mix\n", " brimdemo.dat\n",
                           " welcome.txt\n", " news.txt\n", " brimdemo.txt\n"})
    EXPECT_NE(listing.find(file), std::string::npos) << file << listing;
  EXPECT_NE(listing.find("7 files"), std::string::npos) << listing;
  const auto member = [&](const std::string& file) {
    return brim::test::Run("unzip -p " + packet + " " + file);
  };

  const std::string inf = member("BRIMDEMO.inf");
  EXPECT_EQ(BwText(inf, 1, 13), "WELCOME.TXT");
  EXPECT_EQ(BwText(inf, 14, 13), "news.txt");
  EXPECT_EQ(BwText(inf, 76, 43), kSampleCaller);
  EXPECT_EQ(BwText(inf, 235, 65), "Brim Sample BBS");
  EXPECT_EQ(BwText(inf, 987, 9), "BRIMDEMO");
  std::vector<std::string> listed;
  for (const BwInfArea& a : ReadInfAreas(inf)) listed.push_back(a.number + " " + a.tag);
  EXPECT_EQ(listed, (std::vector<std::string>{"1 LOCAL", "2 NETMAIL", "4 BRIM_CHAT", "5 FIDO_LOCAL",
                                              "6 SYSOP_ONLY"}));

  const std::vector<BwFti> got = ReadFti(member("BRIMDEMO.fti"));
  // Jane's private message to Bob in LOCAL is not this caller's.
  for (const BwFti& h : got) EXPECT_NE(h.subject, "Not for you");
  const std::string dat = member("BRIMDEMO.dat");
  const std::vector<Expected> want = ExpectedPacket(board.bbs, {1, 2, 4, 5, 6});
  ASSERT_EQ(got.size(), want.size());
  for (size_t i = 0; i < want.size(); ++i) {
    SCOPED_TRACE("message " + std::to_string(i + 1) + ": " + want[i].header.subject);
    const BwFti& g = got[i];
    const BwFti& w = want[i].header;
    EXPECT_EQ(g.from, w.from);
    EXPECT_EQ(g.to, w.to);
    EXPECT_EQ(g.subject, w.subject);
    EXPECT_EQ(g.date, w.date);
    EXPECT_EQ(g.number, w.number);
    EXPECT_EQ(g.flags & 0x0011, w.flags);
    EXPECT_EQ(DatText(dat, g), want[i].text);
  }

  // Per area: how many, how many personal, where its headers start.
  std::vector<std::string> index;
  for (const BwMix& m : ReadMix(member("BRIMDEMO.mix")))
    index.push_back(m.area + ":" + std::to_string(m.total) + "/" + std::to_string(m.personal) + "@" +
                    std::to_string(m.ftiOffset / 186));
  EXPECT_EQ(index, (std::vector<std::string>{"1:3/1@0", "2:2/2@3", "4:2/0@5", "5:2/1@7", "6:1/0@9"}));

  // Every area moved on to its last packed message (area 1's fifth message
  // is deleted; the Fido area's messages are 2.msg and 3.msg).
  EXPECT_EQ(board.LastReads(), (std::vector<uint32_t>{4, 2, 2, 3, 1}));
}

}  // namespace
}  // namespace brim::test
