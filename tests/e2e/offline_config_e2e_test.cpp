// The real brim binary on the sample BBS taking a remote caller's area
// changes from reply packets written as MultiMail writes them: QWK control
// messages, and the Blue Wave ".olc". The caller's record and the next
// download show the new selection; a long To and Subject go up in a QWKE
// reply and come back whole in the next QWK packet.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "e2e_support.h"
#include "sample_board.h"
#include "support/bluewave_packet.h"
#include "support/bluewave_reply_file.h"
#include "support/qwk_packet.h"
#include "support/qwk_reply_file.h"

namespace brim::test {
namespace {

// The sample BBS with offline configuration turned on.
void AllowOfflineConfig(SampleBoard& board) {
  board.dir.Write("ini.os2", board.dir.Read("ini.os2") + "[mail]\nnoconfig=FALSE\n");
}

// The selected areas of the caller's record in brimuser.dat (the first one).
std::vector<int> RecordedAreas(const SampleBoard& board) {
  const std::string record = board.dir.Read("brimuser.dat").substr(0, 500);
  std::vector<int> out;
  for (size_t slot = 0; slot < 200; ++slot)
    if (const int n = U16At(record, 88 + 2 * slot)) out.push_back(n);
  return out;
}

// The caller sends `packet` from dir/outbox with sz and confirms the
// import's summary.
void Upload(RemoteCall& call, SampleBoard& board, const std::string& packet) {
  call.Send("U");
  ASSERT_TRUE(call.Expect("Start Sending Your Files Now Or Press Ctrl-X Many Times To Abort..."));
  EXPECT_EQ(call.RunOnLine(board.dir / "outbox", {"sz", packet}), 0);
}

// D, yes, no automatic logoff, the packet received with rz into dir/inbox.
void Download(RemoteCall& call, SampleBoard& board, const std::string& format) {
  call.Send("D");
  ASSERT_TRUE(call.Expect("Do you want to download these messages in " + format + " format ? "))
      << call.Seen();
  call.Send("Y");
  ASSERT_TRUE(call.Expect("Automatic LOGOFF after download (y/N) ?"));
  call.Send("N");
  board.dir.MakeDir("inbox");
  EXPECT_EQ(call.RunOnLine(board.dir / "inbox", {"rz"}), 0);
  // Keys sent as the transfer ends are dropped: the menu comes first.
  ASSERT_TRUE(call.Expect("Command: ")) << call.Seen();
}

std::string Only(const std::string& dir) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir))
    names.push_back(entry.path().filename().string());
  EXPECT_EQ(names.size(), 1u);
  return names.empty() ? "" : dir + "/" + names[0];
}

QwkReply Control(const std::string& conference, const std::string& command) {
  QwkReply r;
  r.conference = " " + conference;
  r.to = "QWKMAIL";
  r.from = "SYSOP";
  r.subject = command;
  r.text = "\xE3" + std::string(127, ' ');
  return r;
}

TEST(OfflineConfig, QwkControlMessagesAndLongFieldsEndToEnd) {
  if (!Installed({"7zz", "sz", "rz", "unzip"})) GTEST_SKIP() << "7zz, unzip or lrzsz missing";
  SampleBoard board;
  AllowOfflineConfig(board);
  const std::string longTo = "A Very Long Recipient Name To Test";  // 34: as much as Squish keeps
  const std::string longSubject = "A subject far longer than the twenty-five of a QWK header";
  QwkReply reply;
  reply.conference = "4";
  reply.to = longTo.substr(0, 25);
  reply.subject = longSubject.substr(0, 25);
  reply.text = "From: SYSOP\xE3To: " + longTo + "\xE3Subject: " + longSubject +
               "\xE3\xE3Long fields travel whole.\xE3 \xE3--- MultiMail/Linux v0.52\xE3";
  board.dir.MakeDir("outbox");
  // The caller, who has area 1, adds 4 and 5 and drops 1 in his reader.
  board.dir.Write("outbox/BRIMDEMO.MSG", QwkReplyFile({Control("1", "DROP"), reply,
                                                       Control("4", "ADD"), Control("5", "ADD")}));
  ASSERT_EQ(Zip(board.dir / "outbox", "BRIMDEMO.REP", "BRIMDEMO.MSG"), 0);

  {
    RemoteCall call(board.dir, board.Path());
    ASSERT_TRUE(call.Expect("Brim Command: ")) << call.Seen();
    call.Send("T");
    ASSERT_TRUE(call.Expect("QWK Command: "));
    Upload(call, board, "BRIMDEMO.REP");
    // The summary shows the area changes in the order the packet made them.
    for (const char* line : {"Posted on BRIM_CHAT", "1 reply posted, 0 not posted",
                             "Area 1 (LOCAL) dropped from your areas",
                             "Area 4 (BRIM_CHAT) added to your areas",
                             "Area 5 (FIDO_LOCAL) added to your areas", "Press any key"})
      ASSERT_TRUE(call.Expect(line)) << line << call.Seen();
    call.Send(" ");
    ASSERT_TRUE(call.Expect("QWK Command: "));
    call.Send("Q");
    EXPECT_EQ(call.ExitCode(), 0) << board.dir.Read("stderr");
  }
  EXPECT_EQ(RecordedAreas(board), (std::vector<int>{4, 5}));
  EXPECT_EQ(board.dir.Read("bbs/echotoss.log"), "BRIM_CHAT\n");  // control messages are no mail

  // The caller's record keeps the QWK format from the first call.
  RemoteCall call(board.dir, board.Path());
  ASSERT_TRUE(call.Expect("QWK Command: ")) << call.Seen();
  Download(call, board, "QWK");
  call.Send("Q");
  EXPECT_EQ(call.ExitCode(), 0) << board.dir.Read("stderr");

  const std::string packet = Only(board.dir / "inbox");
  const std::string toReader = brim::test::Run("unzip -p " + packet + " TOREADER.EXT");
  for (const char* line : {"AREA 1 X\r\n", "AREA 4 aX", "AREA 5 a", "AREA 6 X\r\n"})
    EXPECT_NE(toReader.find(line), std::string::npos) << line << toReader;
  EXPECT_NE(brim::test::Run("unzip -p " + packet + " door.id").find("CONTROLTYPE = RESET\r\n"),
            std::string::npos);
  const std::vector<QwkMessage> got =
      ReadQwkMessages(brim::test::Run("unzip -p " + packet + " messages.dat"));
  ASSERT_FALSE(got.empty());
  for (const QwkMessage& m : got) EXPECT_TRUE(m.conference == 4 || m.conference == 5);
  const QwkMessage& mine = got[2];  // after the chat area's two
  EXPECT_EQ(mine.conference, 4);
  EXPECT_EQ(mine.to, longTo.substr(0, 25));
  EXPECT_EQ(mine.subject, longSubject.substr(0, 25));
  const std::string lines = QwkLines(mine.text);
  const std::string top = "To: " + longTo + "\xE3Subject: " + longSubject + "\xE3\xE3";
  EXPECT_EQ(lines.substr(0, top.size()), top);
  EXPECT_NE(lines.find("\xE3Long fields travel whole.\xE3"), std::string::npos) << lines;
}

TEST(OfflineConfig, BlueWaveOlcMakesTheSelectionEndToEnd) {
  if (!Installed({"7zz", "sz", "rz", "unzip"})) GTEST_SKIP() << "7zz, unzip or lrzsz missing";
  SampleBoard board;
  AllowOfflineConfig(board);
  board.dir.MakeDir("outbox");
  board.dir.Write("outbox/BRIMDEMO.UPL", UplFile({}));
  board.dir.Write("outbox/BRIMDEMO.OLC", OlcFile({"LOCAL", "BRIM_CHAT"}));
  ASSERT_EQ(Zip(board.dir / "outbox", "BRIMDEMO.NEW", "BRIMDEMO.UPL BRIMDEMO.OLC"), 0);

  {
    RemoteCall call(board.dir, board.Path());
    ASSERT_TRUE(call.Expect("Brim Command: ")) << call.Seen();
    // The caller reads area 1 first, so that it has nothing new later.
    Download(call, board, "BlueWave");
    std::filesystem::remove_all(board.dir / "inbox");
    Upload(call, board, "BRIMDEMO.NEW");
    ASSERT_TRUE(call.Expect("0 replies posted, 0 not posted")) << call.Seen();
    ASSERT_TRUE(call.Expect("Area 4 (BRIM_CHAT) added to your areas"));
    ASSERT_TRUE(call.Expect("Press any key"));
    call.Send(" ");
    ASSERT_TRUE(call.Expect("Brim Command: "));
    call.Send("Q");
    EXPECT_EQ(call.ExitCode(), 0) << board.dir.Read("stderr");
  }
  EXPECT_EQ(RecordedAreas(board), (std::vector<int>{1, 4}));

  RemoteCall call(board.dir, board.Path());
  ASSERT_TRUE(call.Expect("Brim Command: ")) << call.Seen();
  Download(call, board, "BlueWave");
  call.Send("Q");
  EXPECT_EQ(call.ExitCode(), 0) << board.dir.Read("stderr");

  const std::string packet = Only(board.dir / "inbox");
  const std::string inf = brim::test::Run("unzip -p " + packet + " BRIMDEMO.inf");
  std::vector<std::string> selected;
  for (const BwInfArea& a : ReadInfAreas(inf))
    if (a.flags & 0x0001) selected.push_back(a.tag);
  EXPECT_EQ(selected, (std::vector<std::string>{"LOCAL", "BRIM_CHAT"}));
  // BRIM_CHAT with its mail, LOCAL without any (its deleted last message
  // still counts as new to the summary): both stay selected in the reader.
  std::vector<std::string> index;
  for (const BwMix& m : ReadMix(brim::test::Run("unzip -p " + packet + " BRIMDEMO.mix")))
    index.push_back(m.area + ":" + std::to_string(m.total));
  EXPECT_EQ(index, (std::vector<std::string>{"1:0", "4:2"}));
}

}  // namespace
}  // namespace brim::test
