/*
 * Tests the QWK packet writer through a sample BBS: each test adds areas and messages, loads the
 * door and packs, then reads back messages.dat, the pointers and the control files. Pack runs the
 * whole packing path; Messages() splits messages.dat into headers and text blocks. The full-disk
 * tests drive the steps one by one (qwkinit, doqwklist, PackNewMessages, WriteControlFiles) so
 * that only the message writing runs under a file size limit. Packed text ends each line with E3
 * and is padded with blanks to whole 128-byte blocks.
 */
#include "qwk/qwk_writer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bbs/open_area.h"
#include "packet/new_mail_walk.h"
#include "support/file_size_limit.h"
#include "support/packet_bbs.h"

namespace brim::test {
namespace {

using sample::attr::kPrivate;
using sample::attr::kPublic;

constexpr char E3 = '\xE3';

// Packed form of one line: the text followed by the E3 terminator.
std::string Line(std::string s) { return s + E3; }
std::string Repeat(const std::string& s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

// Each test starts from the PacketBbs fixture's sample door with caller Joe Caller (alias Joe);
// the fixture's areas and door are filled in and loaded by AddArea and Load.
class QwkWriterTest : public PacketBbs {};

// Stored texts use CR line ends. The expected packed form has the terminator after every line and
// no trailing control lines. Blocks count the header block too.
TEST_F(QwkWriterTest, TextsBecomeLinesOfBlocks) {
  struct Case {
    std::string stored;
    std::string packed;
    uint32_t blocks;
  };
  const std::vector<Case> cases = {
      {"", "", 2},
      {"abc\r", Line("abc"), 3},
      {"no line end", Line("no line end"), 3},
      {"\r\r", Line("") + Line(""), 3},
      {"one\rSEEN-BY: 234/5 10\rtwo\r", Line("one"), 3},
      // Only the control line ends the text, not a word in it.
      {"Our SEEN-BY lines\r SEEN-BY: 1/2\rSEEN-BY 3\rend\r",
       Line("Our SEEN-BY lines") + Line(" SEEN-BY: 1/2") + Line("SEEN-BY 3") + Line("end"), 3},
      {"\x01MSGID: 1:2/3 4\rHi\r", Line("\x01MSGID: 1:2/3 4") + Line("Hi"), 3},
      {"a\n\rb\x8D\r", Line("a") + Line("b"), 3},
      // 63 bytes and 0xE3, twice: exactly one block.
      {Repeat("a", 63) + "\r" + Repeat("b", 63) + "\r", Line(Repeat("a", 63)) + Line(Repeat("b", 63)),
       2},
      {Repeat("a", 63) + "\r" + Repeat("b", 64) + "\r", Line(Repeat("a", 63)) + Line(Repeat("b", 64)),
       3},
      // Wrapped at 78 after the last blank that fits.
      {Repeat("word ", 20) + "\r", Line(Repeat("word ", 15)) + Line(Repeat("word ", 5)), 3},
  };
  // All cases go into one area in order, so message i of the packet is case i.
  std::vector<Msg> msgs;
  for (const Case& c : cases) msgs.push_back(Msg{.text = c.stored});
  AddArea("TEXTS", kPublic, msgs);
  Load();
  Pack();

  const std::vector<QwkMessage> got = Messages();
  ASSERT_EQ(got.size(), cases.size());
  for (size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(got[i].blocks, cases[i].blocks);
    // The text after the header is always whole 128-byte blocks. For example, 63 a, E3, 63 b and
    // E3 make exactly 128 bytes, so 2 blocks; one more b makes 129 bytes, so 3 blocks.
    EXPECT_EQ(got[i].text.size(), (cases[i].blocks - 1) * 128u);
    // Whatever the packed lines leave of the last block is blanks.
    const std::string padding(got[i].text.size() - cases[i].packed.size(), ' ');
    EXPECT_EQ(got[i].text, cases[i].packed + padding);
  }
}

// 300 lines of 70 x plus E3 are 21300 bytes, cut to 20000. That needs 157 text blocks (20096
// bytes), so 158 blocks with the header, and the last 96 bytes are blanks. The second message must
// still start right after that padding.
TEST_F(QwkWriterTest, ALongTextIsCutAt20000BytesAndTheNextMessageFollowsIt) {
  const std::string line = Repeat("x", 70);
  AddArea("LONG", kPublic, {Msg{.text = Repeat(line + "\r", 300)}, Msg{.text = "after\r"}});
  Load();
  Pack();

  const std::vector<QwkMessage> got = Messages();
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0].blocks, 158u);
  EXPECT_EQ(got[0].text.substr(0, 20000), Repeat(Line(line), 300).substr(0, 20000));
  EXPECT_EQ(got[0].text.substr(20000), std::string(157 * 128 - 20000, ' '));
  EXPECT_EQ(QwkLines(got[1].text), Line("after"));
}

// The first area holds a default message, so the tested message is got[1] in conference 2.
// Conferences are numbered from 1 in area order.
TEST_F(QwkWriterTest, HeaderFieldsComeFromTheMessageAndItsArea) {
  AddArea("FIRST", kPublic, {Msg{}});
  AddArea("SECOND", kPublic,
          {Msg{.to = "joe caller", .from = "Jane Caller", .subject = "Your mail",
               .date = "03-01-00", .time = "18:40"},
           Msg{.to = "ABCDEFGHIJKLMNOPQRSTUVWXYZ1234", .from = "Bob Reader"},
           Msg{.to = "JOE", .isPrivate = true}});
  Load();
  Pack();

  const std::vector<QwkMessage> got = Messages();
  ASSERT_EQ(got.size(), 4u);
  EXPECT_EQ(got[0].status, ' ');
  EXPECT_EQ(got[0].conference, 1);
  const QwkMessage& m = got[1];
  EXPECT_EQ(m.status, ' ');  // addressed to the caller, but public
  // The message number is its number in the area, left-aligned in 7 characters.
  EXPECT_EQ(m.number, "1      ");
  EXPECT_EQ(m.date, "03-01-00");
  EXPECT_EQ(m.time, "18:40");
  // To, from and subject are padded with blanks to 25 characters. The 30-character name below is
  // cut to its first 25.
  EXPECT_EQ(m.to, "joe caller" + std::string(15, ' '));
  EXPECT_EQ(m.from, "Jane Caller" + std::string(14, ' '));
  EXPECT_EQ(m.subject, "Your mail" + std::string(16, ' '));
  EXPECT_EQ(m.conference, 2);
  EXPECT_EQ(got[2].to, "ABCDEFGHIJKLMNOPQRSTUVWXY");
  EXPECT_EQ(got[2].from, "Bob Reader" + std::string(15, ' '));
  EXPECT_EQ(got[2].status, ' ');
  EXPECT_EQ(got[3].status, '*');  // private
}

// Each case packs one fresh area as area 1 and checks the subjects taken and where the lastread
// pointer ends.
TEST_F(QwkWriterTest, TakeRulesForPrivateAndPublicAreas) {
  struct Case {
    const char* name;
    uint16_t attributes;
    std::vector<Msg> messages;
    std::vector<std::string> packed;  // subjects
    uint32_t lastRead;
  };
  const Msg toJoe{.to = "Joe Caller", .isPrivate = true, .subject = "mine"};
  const Msg toBob{.to = "Bob", .isPrivate = true, .subject = "bobs"};
  const Msg publicToJoe{.to = "Joe", .subject = "open to me"};
  const Msg publicToAll{.to = "All", .subject = "open"};
  // In the private case, messages 1 and 2 are taken and the pointer ends at 2. Messages 3 to 5 are
  // skipped: toBob, the public one after it, and the message to All. In the both case, toBob is
  // skipped but message 3 is the last taken, so the pointer is 3.
  const std::vector<Case> cases = {
      // Private mail only: the caller's own. A public message to the caller
      // right after a taken one goes too; after a skipped one it does not.
      {"private", kPrivate, {toJoe, publicToJoe, toBob, publicToJoe, publicToAll}, {"mine", "open to me"}, 2},
      // Public areas take everything but other callers' private mail.
      {"public", kPublic, {toBob, publicToAll}, {"open"}, 2},
      {"both", kPrivate | kPublic, {toBob, toJoe, publicToAll}, {"mine", "open"}, 3},
      // Nothing may be written: the pointer stays.
      {"pack-all", 0x0800, {publicToAll, toJoe}, {}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Clearing areas lets each case reuse area number 1, which LastRead(1) reads.
    areas.clear();
    AddArea(std::string("A") + c.name, c.attributes, c.messages);
    Load();
    Pack();
    std::vector<std::string> subjects;
    for (const QwkMessage& m : Messages()) subjects.push_back(TrimRight(m.subject));
    EXPECT_EQ(subjects, c.packed);
    EXPECT_EQ(LastRead(1), c.lastRead);
  }
}

// Private mail reaches its addressee (name or alias, any case), its sender
// and the sysop, and no other caller, whatever the area admits.
TEST_F(QwkWriterTest, PrivateMailOnlyForItsAddresseeItsSenderAndTheSysop) {
  // The to name is lower-case "joe", so the match with the caller's alias Joe must ignore case.
  // JANE CALLER tests the sender match the same way.
  const Msg janeToJoe{.to = "joe", .isPrivate = true, .from = "Jane Caller", .subject = "private"};
  const Msg open{.to = "Joe", .subject = "open"};
  struct Caller {
    const char* name;
    const char* alias;
    int16_t level;
    std::vector<std::string> packed;  // status and subject
  };
  const std::vector<Caller> callers = {
      {"Joe Caller", "Joe", 10, {"*private", " open"}},
      {"JANE CALLER", "", 10, {"*private", " open"}},
      {"Bob Reader", "Bob", 10, {" open"}},
      {"Bob Reader", "", 255, {"*private", " open"}},
  };
  AddArea("BOTH", kPrivate | kPublic, {janeToJoe, open});
  AddArea("PUBLIC", kPublic, {janeToJoe, open});
  AddArea("PRIVATE", kPrivate, {janeToJoe});
  for (const Caller& c : callers) {
    // Level 255 is the sysop case; level 10 is an ordinary caller.
    SCOPED_TRACE(c.name + std::string(c.level > 10 ? " (sysop)" : ""));
    Load();
    // The pointers are left alone, so every caller in the loop sees the same messages again.
    door.config.setlastread = false;
    door.user.name = c.name;
    door.user.alias = c.alias;
    door.caller.securityLevel = c.level;
    Pack();
    std::vector<std::string> got[3];
    for (const QwkMessage& m : Messages())
      got[m.conference - 1].push_back(m.status + TrimRight(m.subject));
    EXPECT_EQ(got[0], c.packed);
    EXPECT_EQ(got[1], c.packed);
    // The PRIVATE area holds only the private message, so it expects the list without its last
    // entry, " open". For Bob at level 10 that leaves nothing.
    const std::vector<std::string> privateOnly(c.packed.begin(), c.packed.end() - 1);
    EXPECT_EQ(got[2], privateOnly);
  }
}

TEST_F(QwkWriterTest, PackingStopsAtThePackageSize) {
  AddArea("ONE", kPublic, {Msg{.subject = "first"}, Msg{.subject = "second"}});
  AddArea("TWO", kPublic, {Msg{.subject = "third"}});
  Load();
  // A session maximum of one message stops packing after "first". The pointer of area one stops at
  // 1, and area two is never reached, so its pointer stays 0.
  door.session.maxMessages = 1;
  Pack();

  const std::vector<QwkMessage> got = Messages();
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(TrimRight(got[0].subject), "first");
  EXPECT_NE(Screen().find("Maximum Package Size Reached"), std::string::npos);
  EXPECT_EQ(LastRead(1), 1u);
  EXPECT_EQ(LastRead(2), 0u);
}

TEST_F(QwkWriterTest, WithoutSetLastReadTheSameMessagesComeAgain) {
  AddArea("ONE", kPublic, {Msg{}, Msg{}});
  Load();
  door.config.setlastread = false;
  Pack();
  const std::string first = Work("messages.dat");
  EXPECT_EQ(Messages().size(), 2u);
  EXPECT_EQ(LastRead(1), 0u);
  // Nothing is recorded in moved, so there is nothing to put back.
  EXPECT_TRUE(packet->walk.moved.empty());
  Pack();
  // A second pack with the same pointers gives a byte-identical messages.dat.
  EXPECT_EQ(Work("messages.dat"), first);
}

TEST_F(QwkWriterTest, PointersMovePerAreaAndCanBePutBack) {
  AddArea("ONE", kPublic, {Msg{}, Msg{}});
  AddArea("TWO", kPublic, {Msg{}, Msg{}, Msg{}});
  Load();
  Pack();
  EXPECT_EQ(LastRead(1), 2u);
  EXPECT_EQ(LastRead(2), 3u);
  // moved holds one record per area whose pointer the pack advanced.
  ASSERT_EQ(packet->walk.moved.size(), 2u);

  // Area two is read elsewhere meanwhile: that pointer is not taken back.
  ASSERT_TRUE(OpenArea(door.store, door.debug, door.areas, 2, door.open));
  // Area two's pointer is set to 1, as if the caller had read there in between. Restoring then
  // puts area one back to 0 but leaves area two at 1 instead of returning it to 0, and empties
  // moved.
  StoreAreaLastRead(door.open, door.lastUser, 1);
  RestoreLastReads(Caller(), packet->walk.moved);
  EXPECT_EQ(LastRead(1), 0u);
  EXPECT_EQ(LastRead(2), 1u);
  EXPECT_TRUE(packet->walk.moved.empty());
}

// A full disk: the file size limit makes the third message's write fail
// half-way, as a full disk does.
TEST_F(QwkWriterTest, AMessageThatCouldNotBeWrittenIsNotCountedAsPacked) {
  // Each empty text packs into 256 bytes (header plus one blank block) after the 128-byte first
  // block. A limit of 740 bytes fits two messages (640) and cuts the third after 100 bytes.
  AddArea("ONE", kPublic, {Msg{.text = ""}, Msg{.text = ""}, Msg{.text = ""}});
  Load();
  packet = std::make_unique<QwkPacket>();
  qwkinit(door.term, *packet);
  doqwklist(Builder(), *packet);
  WithFileSizeLimit(128 + 2 * 256 + 100, [&] { PackNewMessages(Builder(), *packet, true, 1); });
  WriteControlFiles(Builder(), *packet);

  // The 100 bytes written of the third message are not left in messages.dat.
  EXPECT_EQ(Work("messages.dat").size(), 128u + 2 * 256);
  EXPECT_EQ(Messages().size(), 2u);
  EXPECT_EQ(LastRead(1), 2u);
  // The message count in control.dat, the 2 after the 0, counts only the two whole messages.
  EXPECT_NE(Work("control.dat").find("\r\n \r\n0\r\n2\r\n"), std::string::npos);
}

// Messages reach the disk 64 KB at a time: when a later piece of the same
// area fails, what went before stays packed and counted, and the lastread
// pointer stops at the last whole message on disk.
TEST_F(QwkWriterTest, AFailedWriteAfterALargePieceKeepsWhatReachedTheDisk) {
  // 300 empty messages of 256 bytes each; with the 128-byte first block, 256 of them make 65664
  // bytes.
  AddArea("ONE", kPublic, std::vector<Msg>(300, Msg{.text = ""}));
  Load();
  // The first 64 KB piece holds the banner and messages 1 to 256; the
  // disk ends within the next piece, or right after the first.
  for (const uint32_t fitting : {270u, 256u}) {
    SCOPED_TRACE(fitting);
    packet = std::make_unique<QwkPacket>();
    qwkinit(door.term, *packet);
    doqwklist(Builder(), *packet);
    ASSERT_TRUE(OpenArea(door.store, door.debug, door.areas, 1, door.open));
    // The previous iteration moved the pointer, so it is reset to 0 before each pack.
    StoreAreaLastRead(door.open, door.lastUser, 0);
    WithFileSizeLimit(128 + fitting * 256 + 100,
                      [&] { PackNewMessages(Builder(), *packet, true, 1); });

    EXPECT_EQ(Work("messages.dat").size(), 128u + fitting * 256);
    EXPECT_EQ(packet->packedCount, static_cast<int32_t>(fitting));
    EXPECT_EQ(LastRead(1), fitting);
  }
}

TEST_F(QwkWriterTest, OneAreaByNumberNeedsAccess) {
  AddArea("ONE", kPublic, {Msg{}});
  AddArea("STAFF", kPublic, {Msg{}});
  areas[1].access = "Sysop";
  Load();
  // The STAFF area needs Sysop access, so asking for area 2 alone packs nothing and leaves its
  // pointer.
  Pack(false, 2);
  EXPECT_TRUE(Messages().empty());
  EXPECT_EQ(LastRead(2), 0u);
  Pack(false, 1);
  EXPECT_EQ(Messages().size(), 1u);
  EXPECT_EQ(LastRead(1), 1u);
}

TEST_F(QwkWriterTest, ControlFilesLineByLine) {
  AddArea("AREA1", kPublic, {Msg{}, Msg{}});
  AddArea("AREA2", kPublic, {});
  AddArea("AREA3", kPublic, {});
  AddDivision();
  AddArea("AREA5", kPublic, {});
  Load();
  door.runtime.bbsName = "Brim Test BBS";
  door.params.sysopName30 = "Sy Sop";
  door.params.rootName = "BRIMTEST";
  door.config.BBSCity = "Brimtown";
  door.config.BBSPhone = "555-0100";
  door.config.Welcome = "C:\\BBS\\WELCOME";
  door.config.Logoff = "GOODBYE";
  t.clock.Set(2000, 5, 2, 21, 5, 0);
  Pack();

  // After the caller's name come 0, the 2 messages packed, and 3: the four areas less one. The
  // division takes number 4, so the areas are listed as 1, 2, 3 and 5. The clock's 21:05 is shown
  // as 9:05pm.
  EXPECT_EQ(Work("control.dat"),
            "Brim Test BBS\r\nBrimtown\r\n555-0100\r\nSy Sop Sysop\r\n0,BRIMTEST\r\n"
            "05/02/00, 9:05pm\r\nJoe Caller\r\n \r\n0\r\n2\r\n3\r\n"
            "1\r\nAREA1\r\n2\r\nAREA2\r\n3\r\nAREA3\r\n5\r\nAREA5\r\n"
            "C:\\BBS\\WELCOME\r\n\r\nGOODBYE\r\n0\r\n");
  EXPECT_EQ(Work("door.id"),
            "DOOR = BRIM\r\nVERSION = 1.00 Beta - OS/2\r\nSYSTEM = Brim Test BBS\r\n"
            "CONTROLNAME = QWKMAIL\r\nCONTROLTYPE = ADD\r\nCONTROLTYPE = DROP\r\n"
            "CONTROLTYPE = RESET\r\n");
}

TEST_F(QwkWriterTest, ToReaderListsTheAreasTheCallerMayUseAndMarksTheSelectedOnes) {
  using sample::attr::kAliases;
  using sample::attr::kEchomail;
  using sample::attr::kNetmail;
  using sample::attr::kRealNames;
  AddArea("BOTH", kPublic | kPrivate | kRealNames, {});
  AddArea("ALIASES", kPublic | kAliases | kEchomail, {});
  AddArea("MAIL", kPrivate | kRealNames | kNetmail, {});
  AddArea("STAFF", kPublic, {});
  AddArea("SPARE", kPublic | kAliases | kRealNames, {});
  areas[3].access = "Sysop";
  Load();
  // The selection holds areas 3, 1 and 4. Areas 1 and 3 come out with a lower-case a. Area 4 is
  // left out of TOREADER.EXT altogether, since the caller lacks its Sysop access.
  door.user.areas.fill(0);
  door.user.areas[0] = 3;
  door.user.areas[1] = 1;
  door.user.areas[2] = 4;  // forbidden, yet in the selection
  Pack();
  EXPECT_EQ(Work("TOREADER.EXT"),
            "ALIAS Joe\r\nAREA 1 aX\r\nAREA 2 OHE\r\nAREA 3 aPN\r\nAREA 5 O\r\n");
  // TOREADER.EXT is listed for the archive right after door.id.
  EXPECT_NE(Work("qwklist").find("door.id\nTOREADER.EXT\n"), std::string::npos);
}

TEST_F(QwkWriterTest, LongNamesAndSubjectsComeWholeInLinesBeforeTheText) {
  const std::string name25 = Repeat("n", 25), long30 = "A Name Of Thirty Characters Ab";
  const std::string subject = "A subject that runs on to fifty-three characters here";
  AddArea("LONG", kPublic,
          {Msg{.to = long30, .from = "Short", .subject = subject},
           Msg{.to = name25, .from = long30, .subject = "Hi"},
           Msg{.to = name25, .from = name25, .subject = Repeat("s", 25)}});
  Load();
  Pack();
  const std::vector<QwkMessage> got = Messages();
  ASSERT_EQ(got.size(), 3u);
  // The header fields keep their first 25 characters. The full values go in To:/Subject:/From:
  // lines, then an empty line, before the text, which is "Hello" for every sample message here.
  EXPECT_EQ(got[0].to, long30.substr(0, 25));
  EXPECT_EQ(got[0].subject, subject.substr(0, 25));
  EXPECT_EQ(QwkLines(got[0].text),
            Line("To: " + long30) + Line("Subject: " + subject) + Line("") + Line("Hello"));
  EXPECT_EQ(QwkLines(got[1].text), Line("From: " + long30) + Line("") + Line("Hello"));
  EXPECT_EQ(QwkLines(got[2].text), Line("Hello"));  // 25 characters fit their fields
}

TEST_F(QwkWriterTest, ListNamesThePacketBulletinsAndAttachedFiles) {
  t.dir.MakeDir("attach");
  t.dir.MakeDir("attach/sub");
  t.dir.Write("attach/Report.txt", "report");
  t.dir.Write("attach/sub/inner.txt", "inner");
  t.dir.Write("secret.txt", "secret");
  t.dir.Write("NEWS.TXT", "news");
  auto attach = [](std::string subject) {
    return Msg{.subject = std::move(subject), .attached = true};
  };
  // Only attached messages count: the last message has the same subject but no attachment, and
  // adds nothing to the list.
  AddArea("FILES", kPublic,
          {attach("report.txt"), attach("../secret.txt"), attach("sub/inner.txt"),
           attach("sub\\inner.txt"), attach("C:secret.txt"), attach("/etc/passwd"),
           attach("missing.txt"), attach(".."), attach("two\nlines"),
           Msg{.subject = "Report.txt"}});
  Load();
  door.params.attachPath = t.dir / "attach";
  door.config.Latest = t.dir / "news.txt";
  door.config.Files = "NEWFILES";
  door.user.includeLatest = true;
  door.user.includeWelcome = true;  // but no Welcome file is configured
  Pack();

  EXPECT_EQ(Messages().size(), 10u);  // the messages go in all the same
  // Only report.txt is found, as attach/Report.txt, so the name match ignores case, as it does for
  // news.txt against NEWS.TXT. No welcome entry appears, since none is configured.
  EXPECT_EQ(Work("qwklist"), "control.dat\nmessages.dat\ndoor.id\nTOREADER.EXT\n" +
                                 (t.dir / "NEWS.TXT") +
                                 "\n" + (t.dir / "attach/Report.txt") + "\n");
  const std::string log = ActivityLog();
  // Names that climb out of the attach directory, go into its subdirectories or name a drive, an
  // absolute path or a missing file are logged as left out.
  for (const char* left : {"../secret.txt", "sub/inner.txt", "sub\\inner.txt", "C:secret.txt",
                           "/etc/passwd", "missing.txt"})
    EXPECT_NE(log.find(std::string("Attached file left out of packet: ") + left), std::string::npos)
        << left;
}

}  // namespace
}  // namespace brim::test
