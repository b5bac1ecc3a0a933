/*
 * Runs ImportQwkReply end to end through the ReplyBbs fixture: each test sets up numbered areas
 * with Area or FidoArea, calls Ready, places a reply packet and its message file in the work
 * directory, and runs the import with three keystrokes queued for its prompts. Results are read
 * back through Posted, Shown, Logged, ActivityLog and Tossed, and from files in the test
 * directory. The later tests feed hand-built zip and Lha archives to real unarchivers and check
 * that unpacking keeps every member inside the work directory, stops at the unpack limit and
 * leaves only plain files behind.
 */
#include "qwk/qwk_reply.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <random>
#include <regex>
#include <string>
#include <vector>

#include "door/supervision.h"
#include "support/qwk_reply_file.h"
#include "support/reply_bbs.h"
#include "transfer/archiving.h"

namespace brim::test {
namespace {

using sample::attr::kAliases;
using sample::attr::kEchomail;
using sample::attr::kNetmail;
using sample::attr::kPrivate;
using sample::attr::kPublic;
using sample::attr::kRealNames;

// Import builds the message file from replies; ImportFile writes bytes as given, so a test can
// hand in cut or altered files. The REP content is a placeholder: the import needs a packet to
// exist before it reads BRIMTEST.MSG, as WithoutAReplyPacketNothingIsImported shows.
class QwkReplyTest : public ReplyBbs {
 protected:
  void Import(const std::vector<QwkReply>& replies) { ImportFile(QwkReplyFile(replies)); }
  void ImportFile(const std::string& bytes) {
    t.dir.Write("work/BRIMTEST.REP", "packet");
    t.dir.Write("work/BRIMTEST.MSG", bytes);
    Run();
  }
  void Run() {
    t.console.PushKeys("   ");
    ImportQwkReply(Importer(), random);
  }
};

// Only conference and text are set; the results below show the other defaults post To All with
// subject Hi. 0xE3 is the QWK line end, which becomes \r in the posted text.
QwkReply To(const std::string& conference, const std::string& text = "Hello\xE3") {
  QwkReply r;
  r.conference = conference;
  r.text = text;
  return r;
}

TEST_F(QwkReplyTest, TheConferenceFieldNamesTheAreaWhereverItsDigitsStand) {
  for (int n = 1; n <= 12; ++n) Area("A" + std::to_string(n), kPublic | kRealNames);
  Ready();
  // Digits are read wherever they stand and blanks between them are skipped, so the first three
  // replies all go to area 12. The blank fourth field reads as base 0, is logged and ends the
  // import, so the last reply, to area 1, is never read.
  Import({To("12     ", "a\xE3"), To("  12", "b\xE3"), To("1 2", "c\xE3"), To("       "), To("1")});
  EXPECT_EQ(Posted(12).size(), 3u);
  EXPECT_TRUE(Posted(1).empty());  // after the blank field nothing is posted
  EXPECT_TRUE(Logged("Error  converting  Board  number"));
  EXPECT_TRUE(Logged("Base Number was 0"));
  // Both files are removed even though the import stopped early.
  EXPECT_FALSE(t.dir.Exists("work/BRIMTEST.MSG"));
  EXPECT_FALSE(t.dir.Exists("work/BRIMTEST.REP"));
}

TEST_F(QwkReplyTest, AConferenceBeyondTheTableStopsTheImport) {
  Area("ONE", kPublic | kRealNames);
  Area("TWO", kPublic | kRealNames);
  Ready();
  // Area 3 lies past the two areas: the reply to area 1 before it is posted, the one to area 2
  // after it is not.
  Import({To("1", "First\xE3"), To("3"), To("2")});
  ASSERT_EQ(Posted(1).size(), 1u);
  EXPECT_EQ(Posted(1)[0].text.substr(0, 6), "First\r");
  EXPECT_TRUE(Posted(2).empty());
  EXPECT_TRUE(Logged("Error  converting  Board  number"));
  EXPECT_TRUE(Logged("Base Number was 3"));
  EXPECT_EQ(Tossed(), "ONE\n");
}

// Each case becomes one reply to area 1. The posted text ends with one more \r than its last line;
// trailing blank lines go, a NUL ends the text of its block, and text longer than 128 bytes runs
// on into a second block without a break.
TEST_F(QwkReplyTest, TextBlocksBecomeTheMessageText) {
  Area("LOCAL", kPublic | kRealNames);
  Ready();
  struct Case {
    const char* name;
    std::string text, posted;
  } cases[] = {
      {"block count 1: no text", "", "\r"},
      {"padding dropped", "Hello\xE3", "Hello\r\r"},
      {"last line without a line end", "Hello", "Hello\r\r"},
      {"blank lines at the end dropped", "Hi\xE3 \xE3\xE3  ", "Hi\r\r"},
      {"blanks inside kept", "  A \xE3\xE3" "B\xE3", "  A \r\rB\r\r"},
      {"only blanks", "   \xE3 ", "\r"},
      {"NUL ends a block", std::string("Hi\xE3\0junk", 8), "Hi\r\r"},
      {"two blocks", std::string(128, 'A') + "B\xE3" "C\xE3",
       std::string(128, 'A') + "B\rC\r\r"},
  };
  std::vector<QwkReply> replies;
  for (const Case& c : cases) {
    replies.push_back(To("1", c.text));
    replies.back().subject = c.name;  // else equal texts would be duplicates
  }
  Import(replies);
  const auto posted = Posted(1);
  ASSERT_EQ(posted.size(), std::size(cases));
  for (size_t i = 0; i < posted.size(); ++i) EXPECT_EQ(posted[i].text, cases[i].posted) << cases[i].name;
}

// As readers write them: byte 127 blank, the reader's tear line, the
// number of the message answered in the reference field.
TEST_F(QwkReplyTest, EchomailGetsControlLinesTextAndOriginInThatOrder) {
  // The area's own two messages come first; message 1 carries a MSGID that a reply to it must
  // quote in its REPLY line.
  Msg threaded;
  threaded.text = "\x01MSGID: 2:250/10 00c0ffee\rWhich reader?\r";
  Area("ECHO", kPublic | kEchomail | kAliases, "Normal", {threaded, Msg{}});
  Area("LOCAL", kPublic | kRealNames);
  Ready();
  // The reader's tear line stays in the text; the blank line after it is dropped.
  QwkReply answer = To("1", "Hello\xE3--- MultiMail/Linux v0.52\xE3 \xE3");
  answer.reference = "1";
  QwkReply noId = To("1", "Second\xE3");
  noId.reference = "2";
  noId.originFlag = '*';
  // A reference that is not all digits gives no reply link (replyTo 0), but the reply is still
  // posted.
  QwkReply badReference = To("1", "Third\xE3");
  badReference.reference = "1x";
  QwkReply local = To("2");
  local.originFlag = '*';
  QwkReply plainLocal = To("2", "Plain\xE3");
  Import({answer, noId, badReference, local, plainLocal});

  // Indices 0 and 1 are the area's own messages, so the three replies are 2 to 4. In the echomail
  // area each gets PID, MSGID and an origin line whether or not originFlag is set; in the local
  // area only the reply with originFlag '*' gets an origin line.
  const auto echo = Posted(1);
  ASSERT_EQ(echo.size(), 5u);
  // The MSGID carries the board's own address and an eight-digit hex serial, matched by pattern
  // because its value is not fixed.
  const std::string ids = "\x01PID: Brim\r\x01MSGID: 1:234/5 [0-9A-F]{8}\r";
  const std::string origin = " \\* Origin: Test origin \\(1:234/5\\)\r\r";
  EXPECT_TRUE(std::regex_match(echo[2].text,
                               std::regex(ids + "\x01REPLY: 2:250/10 00c0ffee\r"
                                                "Hello\r--- MultiMail/Linux v0\\.52\r" + origin)))
      << echo[2].text;
  EXPECT_TRUE(std::regex_match(echo[3].text, std::regex(ids + "Second\r" + origin))) << echo[3].text;
  EXPECT_TRUE(std::regex_match(echo[4].text, std::regex(ids + "Third\r" + origin))) << echo[4].text;
  EXPECT_EQ(echo[2].replyTo, 1);
  // Message 2 has no MSGID, so its answer links to it but gets no REPLY line.
  EXPECT_EQ(echo[3].replyTo, 2);
  EXPECT_EQ(echo[4].replyTo, 0);
  EXPECT_EQ(echo[2].orig, (NetAddress{1, 234, 5, 0}));
  EXPECT_TRUE(echo[2].echoPending);
  EXPECT_TRUE(echo[2].local);
  EXPECT_FALSE(echo[2].isPrivate);
  // The area takes aliases, so the reply is posted under the caller's alias.
  EXPECT_EQ(echo[2].from, "Joe");
  EXPECT_EQ(echo[2].to, "All");
  EXPECT_EQ(echo[2].subject, "Hi");
  EXPECT_EQ(echo[2].date, "03-05-00");

  const auto posted = Posted(2);
  ASSERT_EQ(posted.size(), 2u);
  EXPECT_EQ(posted[0].text, "Hello\r * Origin: Test origin (1:234/5)\r\r");
  EXPECT_EQ(posted[1].text, "Plain\r\r");
}

TEST_F(QwkReplyTest, TwoRepliesOfOneSecondGetDifferentIdentifiers) {
  Area("ECHO", kPublic | kEchomail | kAliases);
  Ready();
  Import({To("1", "One\xE3"), To("1", "Two\xE3")});
  const auto posted = Posted(1);
  ASSERT_EQ(posted.size(), 2u);
  // The PID line is 11 bytes, so the first \r from offset 12 ends the MSGID line; the substring
  // spans both lines.
  const auto msgid = [](const std::string& text) { return text.substr(0, text.find('\r', 12)); };
  EXPECT_NE(msgid(posted[0].text), msgid(posted[1].text));
}

TEST_F(QwkReplyTest, InternetMailIsPostedPrivate) {
  Area("LOCAL", kPublic | kRealNames);
  Ready();
  QwkReply internet = To("1");
  internet.to = "@INTERNET";
  Import({internet, To("1")});
  const auto posted = Posted(1);
  ASSERT_EQ(posted.size(), 2u);
  EXPECT_TRUE(posted[0].isPrivate);
  EXPECT_TRUE(posted[0].local);
  EXPECT_EQ(posted[0].to, "@INTERNET");
  EXPECT_FALSE(posted[1].isPrivate);
  const std::string log = ActivityLog();
  // The notice is logged for the first @INTERNET reply only: no later mention of Internet follows
  // it.
  const size_t first = log.find("% QWK- Internet mail not yet available\r\n");
  ASSERT_NE(first, std::string::npos);
  EXPECT_EQ(log.find("Internet", first + 10), std::string::npos);
}

// A local session has no alias, a remote caller without /Z no real name:
// the other name stands in, and a reply with neither is not posted.
TEST_F(QwkReplyTest, TheFromNameFollowsTheAreaAndTheCaller) {
  struct Case {
    uint16_t attributes;
    bool sysop;
    const char* name;
    const char* alias;
    const char* from;  // empty: not posted
  } cases[] = {
      {kEchomail | kRealNames, false, "  joe CALLER ", "jOE", "Joe Caller"},
      {kEchomail | kAliases, false, "  joe CALLER ", "jOE", "Joe"},
      {kPublic | kRealNames, false, "  joe CALLER ", "jOE", "Joe Caller"},
      {kPublic | kAliases, false, "  joe CALLER ", "jOE", "Joe"},
      {kPublic, false, "  joe CALLER ", "jOE", "Joe Caller"},
      {kPublic, true, "  joe CALLER ", "jOE", "Joe Caller"},
      {kEchomail | kAliases, false, "joe caller", "", "Joe Caller"},
      {kPublic | kAliases, false, "joe caller", " ", "Joe Caller"},
      {kEchomail | kRealNames, false, "", "jOE", "Joe"},
      {kPublic | kRealNames, false, "", "", ""},
      {kEchomail | kAliases, false, "", "", ""},
  };
  // One area per case, so each import posts to its own area and no two cases look like the same
  // reply.
  for (size_t i = 0; i < std::size(cases); ++i) Area("A" + std::to_string(i + 1), cases[i].attributes);
  Ready();
  // Names are tidied first: "  joe CALLER " posts as "Joe Caller", "jOE" as "Joe". An alias area
  // takes the alias unless it is empty or blank; a real-name area, or one with neither flag, takes
  // the name unless it is empty; the security level changes nothing here.
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(i + 1);
    door.caller.securityLevel = cases[i].sysop ? 255 : 10;
    door.user.name = cases[i].name;
    door.user.alias = cases[i].alias;
    Import({To(std::to_string(i + 1))});
    const auto posted = Posted(static_cast<int>(i + 1));
    if (*cases[i].from == '\0') {
      EXPECT_TRUE(posted.empty());
      EXPECT_TRUE(Logged(" QWK Not posted on A" + std::to_string(i + 1) + ": no name to post under"));
      continue;
    }
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0].from, cases[i].from);
  }
}

// STAFF needs the sysop class. Its 200-byte reply takes two text blocks, which must be stepped
// over for the next header to be found; only OPEN is tossed.
TEST_F(QwkReplyTest, AnAreaTheCallerMayNotUseIsSkippedWithItsBlocks) {
  Area("OPEN", kPublic | kRealNames);
  Area("STAFF", kPublic | kRealNames, "Sysop");
  Ready();
  Import({To("2", std::string(200, 'x')), To("1", "After\xE3")});
  EXPECT_TRUE(Posted(2).empty());
  const auto posted = Posted(1);
  ASSERT_EQ(posted.size(), 1u);
  EXPECT_EQ(posted[0].text.substr(0, 6), "After\r");
  EXPECT_EQ(Tossed(), "OPEN\n");
}

TEST_F(QwkReplyTest, EveryPostedReplyIsShownLoggedAndTossed) {
  Area("ONE", kPublic | kRealNames);
  Area("ECHO", kPublic | kEchomail | kAliases);
  Ready();
  QwkReply second = To("2");
  second.subject = "Re: Offline readers";
  Import({To("1"), second});
  EXPECT_TRUE(Shown("Posted on ONE"));
  EXPECT_TRUE(Shown("Posted on ECHO"));
  // The log pads the subject to 25 columns: Hi plus 23 blanks, then " on ONE".
  EXPECT_TRUE(Logged(" QWK Posted Hi" + std::string(23, ' ') + " on ONE"));
  EXPECT_TRUE(Logged(" QWK Posted Re: Offline readers       on ECHO"));
  EXPECT_EQ(Tossed(), "ONE\nECHO\n");
}

TEST_F(QwkReplyTest, ABlockCountThatCannotBeTrustedStopsTheImport) {
  Area("ONE", kPublic | kRealNames);
  Ready();
  // Text, zero, negative, blank, trailing junk, and 9, which runs past the seven blocks in the
  // file, each end the import at the bad reply: the one before is posted, the one after is not.
  for (const std::string count : {"abc", "0", "-2", "      ", "1 x", "9"}) {
    SCOPED_TRACE(count);
    // Posted accumulates over rounds, and each round's Before text holds its count so no round
    // repeats an earlier reply.
    const size_t before = Posted(1).size();
    QwkReply bad = To("1", "Bad\xE3");
    bad.blocks = count;
    Import({To("1", "Before " + count + "\xE3"), bad, To("1", "After\xE3")});
    EXPECT_EQ(Posted(1).size(), before + 1);
    EXPECT_NE(ActivityLog().find("Bad block count"), std::string::npos);
    EXPECT_TRUE(Shown("Not posted on ONE: its length is damaged; the rest of the packet is not read"));
    EXPECT_FALSE(t.dir.Exists("work/BRIMTEST.MSG"));
  }
}

TEST_F(QwkReplyTest, AShortLastBlockIsReportedAsSuch) {
  Area("ONE", kPublic | kRealNames);
  Ready();
  const std::string file = QwkReplyFile({To("1"), To("1")});
  // The 28 bytes come off the second reply's text block, and the log names it a short last block
  // rather than a bad count.
  ImportFile(file.substr(0, file.size() - 28));
  EXPECT_EQ(Posted(1).size(), 1u);
  EXPECT_TRUE(Logged("Short last block in reply to base 1"));
  EXPECT_EQ(ActivityLog().find("Bad block count"), std::string::npos);
}

TEST_F(QwkReplyTest, AReplyTheBaseRefusesIsNotReportedAsPosted) {
  Area("ONE", kPublic | kRealNames);
  Ready();
  // The lock violation makes the base refuse the write, reported as error 5; the refused reply is
  // counted as not posted, and nothing is tossed.
  fs.lockResult = platform::fserr::kLockViolation;
  Import({To("1")});
  fs.lockResult.reset();
  EXPECT_TRUE(Posted(1).empty());
  EXPECT_TRUE(Shown("Not posted on ONE: the message base refused it, error 5"));
  EXPECT_FALSE(Shown("Posted on"));
  EXPECT_TRUE(Shown("0 replies posted, 1 not posted"));
  EXPECT_TRUE(Logged(" QWK Not posted on ONE: the message base refused it, error 5"));
  EXPECT_EQ(ActivityLog().find("QWK Posted"), std::string::npos);
  EXPECT_EQ(Tossed(), "");
}

TEST_F(QwkReplyTest, WithoutAReplyPacketNothingIsImported) {
  Area("ONE", kPublic | kRealNames);
  Ready();
  // A message file without a packet is neither read nor removed.
  t.dir.Write("work/BRIMTEST.MSG", QwkReplyFile({To("1")}));
  Run();
  EXPECT_TRUE(Shown("Upload your REP File now."));
  EXPECT_TRUE(Shown("I can't find Uploaded REP file !!!"));
  EXPECT_TRUE(Shown("Press any key"));
  EXPECT_TRUE(Posted(1).empty());
  EXPECT_TRUE(t.dir.Exists("work/BRIMTEST.MSG"));
}

TEST_F(QwkReplyTest, APacketWithoutAMessageFileIsKept) {
  Area("ONE", kPublic | kRealNames);
  Ready();
  t.dir.Write("work/BRIMTEST.REP", "packet");
  Run();
  EXPECT_TRUE(Shown("No message file in package!!"));
  EXPECT_TRUE(Logged("Can't find uploaded message !!"));
  // The packet is kept when it holds no message file.
  EXPECT_TRUE(t.dir.Exists("work/BRIMTEST.REP"));
}

TEST_F(QwkReplyTest, AMessageFileThatIsALinkIsNotRead) {
  Area("ONE", kPublic | kRealNames);
  Ready();
  // Another node's reply, or any file the door can read.
  t.dir.Write("elsewhere.msg", QwkReplyFile({To("1")}));
  t.dir.Write("work/BRIMTEST.REP", "packet");
  // BRIMTEST.MSG is a link to a readable reply outside the work directory; the import treats it as
  // absent, posts nothing and leaves the target in place.
  ASSERT_EQ(symlink("../elsewhere.msg", (t.dir / "work/BRIMTEST.MSG").c_str()), 0);
  Run();
  EXPECT_TRUE(Posted(1).empty());
  EXPECT_TRUE(Shown("No message file in package!!"));
  EXPECT_TRUE(t.dir.Exists("elsewhere.msg"));
}

// Damaged message files: cut anywhere, bytes flipped anywhere. The import
// must neither crash nor read out of bounds (the sanitizer build checks),
// and can post no more replies than the file has headers.
TEST_F(QwkReplyTest, DamagedMessageFilesNeverCrashTheImport) {
  Area("ONE", kPublic | kRealNames);
  Area("ECHO", kPublic | kEchomail | kAliases);
  Ready();
  QwkReply echo = To("2", std::string(300, 'e') + "\xE3");
  echo.originFlag = '*';
  const std::string good = QwkReplyFile({To("1"), echo, To("1", ""), To("2")});
  // A fixed seed keeps the rounds reproducible. Every third round cuts the file at a random
  // length; then up to eight random bytes are overwritten.
  std::mt19937 rng(20240611);
  size_t total = 0;
  for (int round = 0; round < 150; ++round) {
    std::string file = good;
    if (round % 3 == 0) file.resize(std::uniform_int_distribution<size_t>(0, file.size())(rng));
    const int flips = std::uniform_int_distribution<int>(0, 8)(rng);
    for (int i = 0; i < flips && !file.empty(); ++i) {
      const size_t at = std::uniform_int_distribution<size_t>(0, file.size() - 1)(rng);
      file[at] = static_cast<char>(rng() & 0xFF);
    }
    ImportFile(file);
    const size_t now = Posted(1).size() + Posted(2).size();
    // The good file holds four headers, so one round may add at most four posts.
    EXPECT_LE(now - total, 4u);
    total = now;
  }
}

// Readers mark a private reply "*" (or "+") in the status byte.
TEST_F(QwkReplyTest, APrivateReplyIsPostedPrivateWhereTheAreaAllowsIt) {
  Area("BOTH", kPrivate | kPublic | kRealNames);
  Area("PUBLIC", kPublic | kRealNames);
  Ready();
  struct Case {
    const char* conference;
    char status;
    bool isPrivate;
  } cases[] = {{"1", '*', true}, {"1", '+', true}, {"1", ' ', false}, {"1", '-', false},
               {"2", '*', false}};
  // QwkReplyFile of no replies gives the leading block alone, and each case's blocks are appended
  // to it. The status overwrites byte 0 of the header and is also put in the text, so the five
  // replies differ.
  std::string file = QwkReplyFile({});
  for (const Case& c : cases) {
    std::string blocks = QwkReplyBlocks(To(c.conference, std::string(1, c.status) + "\xE3"));
    blocks[0] = c.status;
    file += blocks;
  }
  ImportFile(file);
  const auto both = Posted(1);
  // On BOTH '*' and '+' post private and ' ' and '-' public; PUBLIC takes a '*' reply as public.
  ASSERT_EQ(both.size(), 4u);
  for (size_t i = 0; i < both.size(); ++i) EXPECT_EQ(both[i].isPrivate, cases[i].isPrivate) << i;
  ASSERT_EQ(Posted(2).size(), 1u);
  EXPECT_FALSE(Posted(2)[0].isPrivate);
}

// A reader has no field for a netmail address: the reply goes to the origin
// of the message it answers, read from the Squish header, or from a Fido
// header and its INTL and FMPT lines.
TEST_F(QwkReplyTest, NetmailGoesBackToWhereTheMessageItAnswersCameFrom) {
  Area("NETMAIL", kPrivate | kNetmail | kRealNames);
  FidoArea("FIDONET", kPrivate | kNetmail | kRealNames);
  Ready();
  // Received stores an incoming message with the given origin in the given area and returns its
  // number, which the replies then reference.
  const int32_t squish = Received(1, {2, 345, 6, 0}, "\x01MSGID: 2:345/6 1a2b3c4d\rHello\r");
  const int32_t point = Received(2, {2, 345, 6, 7}, "Hello from a point\r");
  const int32_t sameZone = Received(2, {0, 345, 8, 0}, "No INTL here\r", false);
  auto answering = [](const std::string& conference, int32_t number, const std::string& text) {
    QwkReply r = To(conference, text + "\xE3");
    // Reference 0 becomes an empty field, and 99 names no message; neither reply finds an address,
    // so both are not posted.
    r.reference = number ? std::to_string(number) : "";
    r.to = "Far Away";
    return r;
  };
  Import({answering("1", squish, "To Squish"), answering("2", point, "To a point"),
          answering("2", sameZone, "Same zone"), answering("2", 0, "No reference"),
          answering("1", 99, "Gone")});

  const auto squishPosted = Posted(1);
  ASSERT_EQ(squishPosted.size(), 2u);
  // Index 0 is the received message, so index 1 is the reply.
  const PostedMessage& r = squishPosted[1];
  EXPECT_EQ(r.dest, (NetAddress{2, 345, 6, 0}));
  EXPECT_EQ(r.orig, (NetAddress{1, 234, 5, 0}));
  EXPECT_EQ(r.from, "Joe Caller");
  EXPECT_EQ(r.replyTo, squish);
  EXPECT_TRUE(std::regex_match(r.text, std::regex("\x01PID: Brim\r\x01MSGID: 1:234/5 [0-9A-F]{8}\r"
                                                  "\x01REPLY: 2:345/6 1a2b3c4d\rTo Squish\r\r")))
      << r.text;

  const auto fido = Posted(2);
  ASSERT_EQ(fido.size(), 4u);
  // The point gets a TOPT line and an INTL line naming the destination's zone, net and node before
  // the board's own, ahead of the PID line.
  EXPECT_EQ(fido[2].dest, (NetAddress{2, 345, 6, 7}));
  EXPECT_EQ(fido[2].orig, (NetAddress{1, 234, 5, 0}));
  EXPECT_EQ(fido[2].text.substr(0, fido[2].text.find("\x01PID")),
            "\x01TOPT 7\r\x01INTL 2:345/6 1:234/5\r");
  // The origin's zone 0 is taken as the board's own zone 1.
  EXPECT_EQ(fido[3].dest, (NetAddress{1, 345, 8, 0}));
  EXPECT_TRUE(Shown("Not posted on FIDONET: netmail needs the message it answers, for the address"));
  EXPECT_TRUE(Logged(" QWK Not posted on NETMAIL: netmail needs the message it answers, for the address"));
  EXPECT_TRUE(Shown("3 replies posted, 2 not posted"));
}

TEST_F(QwkReplyTest, EveryReplyNotPostedIsShownAndLoggedWithItsReason) {
  Area("ONE", kPublic | kRealNames);
  Area("STAFF", kPublic | kRealNames, "Sysop");
  Ready();
  // Trace: STAFF is refused, the first After posts, the second is already posted, conference 9
  // ends the import, so Never read is neither posted nor counted: 1 posted, 3 not.
  Import({To("2", std::string(200, 'x')), To("1", "After\xE3"), To("1", "After\xE3"), To("9"),
          To("1", "Never read\xE3")});
  const auto posted = Posted(1);
  ASSERT_EQ(posted.size(), 1u);
  EXPECT_EQ(posted[0].text, "After\r\r");
  EXPECT_TRUE(Posted(2).empty());
  for (const std::string line :
       {"Not posted on STAFF: you may not use this area", "Posted on ONE",
        "Not posted on ONE: already posted",
        "Not posted on conference 9: no such area; the rest of the packet is not read",
        "1 reply posted, 3 not posted", "Press any key..."}) {
    EXPECT_TRUE(Shown(line)) << line << "\n" << Screen();
  }
  for (const std::string line :
       {" QWK Not posted on STAFF: you may not use this area", " QWK Not posted on ONE: already posted",
        " QWK Not posted on conference 9: no such area; the rest of the packet is not read",
        "1 reply posted, 3 not posted"}) {
    EXPECT_TRUE(Logged(line)) << line << "\n" << ActivityLog();
  }
  EXPECT_EQ(Tossed(), "ONE\n");
}

// The record of posted replies is shared by every node, in the start
// directory; damaged or unreadable, it never stops an import.
TEST_F(QwkReplyTest, AnUploadRepeatedPostsNothingTwice) {
  Area("ONE", kPublic | kRealNames);
  Area("ECHO", kPublic | kEchomail | kAliases);
  Ready();
  QwkReply other = To("1", "Hello\xE3");
  other.subject = "Another subject";
  const std::vector<QwkReply> packet = {To("1"), To("2"), other};
  Import(packet);
  ASSERT_EQ(Posted(1).size(), 2u);
  ASSERT_EQ(Posted(2).size(), 1u);
  EXPECT_EQ(t.dir.Read("brimdupe.dat").size(), 32u + 80000u);
  // The same packet again: all three replies are refused as already posted.
  Import(packet);
  EXPECT_EQ(Posted(1).size(), 2u);
  EXPECT_EQ(Posted(2).size(), 1u);
  EXPECT_TRUE(Shown("0 replies posted, 3 not posted"));
  EXPECT_TRUE(Logged(" QWK Not posted on ECHO: already posted"));
  EXPECT_EQ(Tossed(), "ONE\nECHO\nONE\n");

  // Damaged: the import goes on, and the record starts anew.
  t.dir.Write("brimdupe.dat", "BRIMDUP1 but nothing after it");
  // A file that starts like the record but is cut short is logged as damaged and replaced, so
  // Fresh posts once and is refused the second time.
  Import({To("1", "Fresh\xE3")});
  EXPECT_EQ(Posted(1).size(), 3u);
  EXPECT_TRUE(Logged("Duplicate record brimdupe.dat damaged, started anew"))
      << ActivityLog();
  Import({To("1", "Fresh\xE3")});
  EXPECT_EQ(Posted(1).size(), 3u);

  // Out of reach: nothing is known, nothing is recorded, all is posted.
  std::remove((t.dir / "brimdupe.dat").c_str());
  // With a directory where the record goes, nothing can be recorded, so the same reply posts
  // twice, five posts in all.
  t.dir.MakeDir("brimdupe.dat");
  Import({To("1", "Unrecorded\xE3")});
  Import({To("1", "Unrecorded\xE3")});
  EXPECT_EQ(Posted(1).size(), 5u);
}

// --- real unarchivers over hostile packets ---------------------------------

uint32_t Crc32(const std::string& s) {
  // Reflected CRC-32 with polynomial 0xEDB88320, the check a zip member stores; 0u - (crc & 1) is
  // all ones when the low bit is set, so the polynomial is applied only then.
  uint32_t crc = 0xFFFFFFFF;
  for (unsigned char c : s) {
    crc ^= c;
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1)));
  }
  return ~crc;
}

uint16_t Crc16(const std::string& s) {
  // The same bitwise scheme with polynomial 0xA001 and start value 0, the CRC-16 an Lha header
  // stores.
  uint16_t crc = 0;
  for (unsigned char c : s) {
    crc ^= c;
    for (int k = 0; k < 8; ++k) crc = static_cast<uint16_t>((crc >> 1) ^ (0xA001 & (0u - (crc & 1))));
  }
  return crc;
}

// Little-endian, low byte first: Le(0x0314, 2) is 14 then 03.
std::string Le(uint32_t v, int bytes) {
  std::string s;
  for (int i = 0; i < bytes; ++i) s += static_cast<char>(v >> (8 * i));
  return s;
}

struct Member {
  std::string name, data;
  bool link = false;  // data is the link's target
};

// A zip archive of stored members, made by hand so that it can hold names
// no archiver would write.
std::string StoredZip(const std::vector<Member>& members) {
  // local collects each member's local header and data; central collects its directory entry,
  // which records the offset where that local header starts.
  std::string local, central;
  for (const Member& m : members) {
    // Fields both headers share: version needed 20, no flags, method 0 (stored), a fixed time and
    // date, the CRC, equal packed and unpacked sizes, the name length and no extra field.
    const std::string common = Le(20, 2) + Le(0, 2) + Le(0, 2) + Le(0, 2) + Le(0x21, 2) +
                               Le(Crc32(m.data), 4) + Le(static_cast<uint32_t>(m.data.size()), 4) +
                               Le(static_cast<uint32_t>(m.data.size()), 4) +
                               Le(static_cast<uint32_t>(m.name.size()), 2) + Le(0, 2);
    // Unix mode bits go in the top half of the external attributes, and version made by 0x0314
    // marks the entry as made on Unix, so unzip turns a link member into a symbolic link whose
    // target is its data.
    const uint32_t mode = m.link ? 0120777 : 0100644;
    central += Le(0x02014b50, 4) + Le(0x0314, 2) + common + Le(0, 2) + Le(0, 2) + Le(0, 2) +
               Le(mode << 16, 4) + Le(static_cast<uint32_t>(local.size()), 4) + m.name;
    local += Le(0x04034b50, 4) + common + m.name + m.data;
  }
  // End record: disk numbers 0, the entry count twice, the directory's size and its offset, which
  // is where the local part ends, and no comment.
  return local + central + Le(0x06054b50, 4) + Le(0, 2) + Le(0, 2) +
         Le(static_cast<uint32_t>(members.size()), 2) + Le(static_cast<uint32_t>(members.size()), 2) +
         Le(static_cast<uint32_t>(central.size()), 4) + Le(static_cast<uint32_t>(local.size()), 4) +
         Le(0, 2);
}

// An Lha archive of stored members with level-0 headers, made by hand.
std::string StoredLha(const std::vector<Member>& members) {
  std::string out;
  for (const Member& m : members) {
    // Level-0 header body: method -lh0- (stored), packed and original size, a fixed timestamp,
    // attribute 0x20, level 0, the name after its length byte, and the CRC-16 of the data.
    const std::string body = "-lh0-" + Le(static_cast<uint32_t>(m.data.size()), 4) +
                             Le(static_cast<uint32_t>(m.data.size()), 4) + Le(0x5A210000, 4) +
                             Le(0x20, 1) + Le(0, 1) + Le(static_cast<uint32_t>(m.name.size()), 1) +
                             m.name + Le(Crc16(m.data), 2);
    uint8_t sum = 0;
    for (unsigned char c : body) sum = static_cast<uint8_t>(sum + c);
    // Each header is led by its body's length and an 8-bit sum of the body's bytes; a zero byte
    // after the last member ends the archive.
    out += Le(static_cast<uint32_t>(body.size()), 1) + Le(sum, 1) + body + m.data;
  }
  return out + std::string(1, '\0');
}

bool Installed(const std::string& program) {
  // The shell's command -v decides; a test whose program is missing skips itself.
  return std::system(("command -v " + program + " >/dev/null 2>&1").c_str()) == 0;
}

// The files below the test's directory, but for the work directory, the
// message bases, the logs and the record of posted replies.
std::string FilesOutsideWork(const TempDir& dir) {
  std::string out;
  // Paths are relative to the test directory; lines ending in log in any case and anything naming
  // brimdupe are dropped, so the listing changes only when the import writes somewhere else.
  const std::string command = "cd " + dir.path() +
                              " && find . -path ./work -prune -o -path ./msg -prune -o -type f"
                              " -print | grep -vi 'log$' | grep -v brimdupe | sort";
  FILE* p = popen(command.c_str(), "r");
  char buf[512];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  pclose(p);
  return out;
}

TEST_F(QwkReplyTest, UnarchiversKeepEveryMemberInsideTheWorkDirectory) {
  Area("ONE", kPublic | kRealNames);
  Ready();
  const std::string reply = QwkReplyFile({To("1")});
  // Beside the test's directory, and inside it but outside the work directory.
  const std::string escaped = "brim-escaped-" + std::to_string(getpid()) + ".msg";
  // escape climbs two levels from the work directory, to beside the test's directory; absolute
  // names a file inside that directory but outside work.
  const std::string escape = "../../" + escaped;
  const std::string absolute = t.dir / "absolute.msg";
  struct Case {
    const char* program;
    int32_t choice;
    std::string archive;
    size_t posted;  // the message file lands flat in the work directory
  } cases[] = {
      {"unzip", archiver::kZip,
       StoredZip({{"BRIMTEST.MSG", reply}, {escape, "x"}, {"sub/../../up.msg", "x"}}), 1},
      {"unzip", archiver::kZip, StoredZip({{"../BRIMTEST.MSG", reply}, {absolute, "x"}}), 1},
      {"lhasa", archiver::kLha,
       StoredLha({{"../BRIMTEST.MSG", reply}, {escape, "x"}, {absolute, "x"}}), 1},
      // A link in the packet, to a file the door could read.
      {"unzip", archiver::kZip, StoredZip({{"BRIMTEST.MSG", "../elsewhere.msg", true}}), 0},
  };
  t.dir.Write("elsewhere.msg", reply);
  const std::string before = FilesOutsideWork(t.dir);
  size_t expected = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.program) + " " + std::to_string(expected));
    // GTEST_SKIP returns from the test, so the cases after a missing program do not run either.
    if (!Installed(c.program)) GTEST_SKIP() << c.program << " missing";
    door.user.archiver = c.choice;
    door.transfer.unarchiverProgram =
        c.choice == archiver::kLha ? std::string(BRIM_SOURCE_DIR) + "/tools/brim-lha" : "/usr/bin/unzip";
    t.dir.Write("work/brimtest.rep", c.archive);  // the caller's spelling
    std::remove((t.dir / "brimdupe.dat").c_str());  // the same reply in every case
    Run();
    expected += c.posted;
    EXPECT_EQ(Posted(1).size(), expected);
    EXPECT_EQ(FilesOutsideWork(t.dir), before);
    EXPECT_FALSE(t.dir.Exists("../" + escaped));
    EXPECT_EQ(t.dir.Read("elsewhere.msg"), reply);
  }
}

// QWK unpacks with fixed arguments per archiver, not the configured ones.
TEST_F(QwkReplyTest, TheUnarchiverGetsEachArchiversExtractionArguments) {
  Area("ONE", kPublic | kRealNames);
  Ready();
  // The script appends its arguments, one line per run, to the file arguments. The packet is named
  // ../BRIMTEST.REP, so the unarchiver runs one directory below the packet.
  t.dir.Write("unarchiver", "#!/bin/sh\necho \"$*\" >> " + (t.dir / "arguments") + "\n");
  ASSERT_EQ(chmod((t.dir / "unarchiver").c_str(), 0755), 0);
  door.transfer.unarchiverProgram = t.dir / "unarchiver";
  for (int32_t choice : {archiver::kZip, archiver::kLha, archiver::kRar, archiver::kArj}) {
    door.user.archiver = choice;
    t.dir.Write("work/BRIMTEST.REP", "packet");
    Run();
  }
  // One line each for zip, Lha, Rar and Arj, in the loop's order.
  EXPECT_EQ(t.dir.Read("arguments"),
            "-o ../BRIMTEST.REP\ne /m ../BRIMTEST.REP\ne ../BRIMTEST.REP\ne ../BRIMTEST.REP -y\n");
}

TEST_F(QwkReplyTest, ArjExtractsWithoutPaths) {
  if (!Installed("arj")) GTEST_SKIP() << "arj missing";
  Area("ONE", kPublic | kRealNames);
  Ready();
  t.dir.MakeDir("src");
  t.dir.MakeDir("src/sub");
  t.dir.Write("src/sub/BRIMTEST.MSG", QwkReplyFile({To("1")}));
  // The member is stored under sub/, so extracting with paths would make work/sub.
  ASSERT_EQ(std::system(("cd " + (t.dir / "src") + " && arj a ../work/BRIMTEST.REP sub/BRIMTEST.MSG >/dev/null").c_str()), 0);
  door.user.archiver = archiver::kArj;
  door.transfer.unarchiverProgram = "/usr/bin/arj";
  Run();
  EXPECT_EQ(Posted(1).size(), 1u);
  EXPECT_FALSE(t.dir.Exists("work/sub"));
}

// Everything in the work directory, sorted, with "/" after directories and
// "@" after links.
std::string WorkEntries(const TempDir& dir) {
  std::string out;
  // %P is the path below work and %y find's type letter (f plain file, d directory, l link), so
  // the packet alone reads BRIMTEST.REPf.
  const std::string command = "cd " + dir.path() + "/work && find . -mindepth 1 -printf '%P%y\\n' | sort";
  FILE* p = popen(command.c_str(), "r");
  char buf[512];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  pclose(p);
  return out;
}

// The door's later writes in the work directory (the next packet, the next
// caller's files) must find nothing of a packet but what the import read.
TEST_F(QwkReplyTest, NothingOfAHostilePacketSurvivesItsImport) {
  if (!Installed("unzip")) GTEST_SKIP() << "unzip missing";
  Area("ONE", kPublic | kRealNames);
  Ready();
  t.dir.Write("victim.txt", "the sysop's");
  // Links named as files the door uses, pointing at a file outside and at one not yet there; a
  // member that makes BRIMTEST.QWK a directory; and a hidden file. After the import the work
  // directory must be empty, the outside file unchanged and the missing one still missing.
  const std::string packet = StoredZip({
      {"messages.dat", t.dir / "victim.txt", true},
      {"control.dat", t.dir / "planted.txt", true},
      {"door.id", "../victim.txt", true},
      {"BRIMTEST.QWK/x", "a directory where the next packet goes"},
      {".junk", std::string(5000, 'j')},
      {"BRIMTEST.MSG", QwkReplyFile({To("1")})},
  });
  door.user.archiver = archiver::kZip;
  door.transfer.unarchiverProgram = "/usr/bin/unzip";
  t.dir.Write("work/BRIMTEST.REP", packet);
  Run();
  EXPECT_EQ(Posted(1).size(), 1u);
  EXPECT_EQ(WorkEntries(t.dir), "");
  EXPECT_EQ(t.dir.Read("victim.txt"), "the sysop's");
  EXPECT_FALSE(t.dir.Exists("planted.txt"));
}

TEST_F(QwkReplyTest, AnUnpackingBeyondTheLimitIsStoppedAndRemoved) {
  if (!Installed("unzip")) GTEST_SKIP() << "unzip missing";
  Area("ONE", kPublic | kRealNames);
  Ready();
  door.config.UnpackLimit = 1;  // megabyte
  const std::string reply = QwkReplyFile({To("1")});
  std::vector<Member> many;
  // Eight members of 200000 bytes, 1.6 MB in all, pass the limit together though none does alone.
  for (int i = 0; i < 8; ++i) many.push_back({"part" + std::to_string(i), std::string(200000, 'p')});
  many.push_back({"BRIMTEST.MSG", reply});
  const std::vector<std::string> packets = {
      StoredZip({{"BRIMTEST.MSG", reply}, {"big", std::string(1100000, 'b')}}),  // one big file
      StoredZip(many),                                                          // many small ones
  };
  door.user.archiver = archiver::kZip;
  door.transfer.unarchiverProgram = "/usr/bin/unzip";
  for (const std::string& packet : packets) {
    t.dir.Write("work/BRIMTEST.REP", packet);
    Run();
    EXPECT_TRUE(Shown("Your reply packet unpacks to more than 1 MB: nothing imported."));
    EXPECT_TRUE(Logged("Unpacking BRIMTEST.rep stopped at more than 1 MB"));
    EXPECT_TRUE(Posted(1).empty());
    EXPECT_EQ(WorkEntries(t.dir), "BRIMTEST.REPf\n");  // the packet, until the cleaning
  }
  // Within the limit the same import goes through.
  door.config.UnpackLimit = 2;
  // The last round's packet, the many small members, is still in place and now fits within 2 MB.
  Run();
  EXPECT_EQ(Posted(1).size(), 1u);
}

// Random packets of files, links (to a file outside, to nothing, to
// directories) and directories, under the names the door reads and writes
// in any letter case: whatever the import made of them, the work directory
// then holds no link and no directory, and nothing outside it changed.
TEST_F(QwkReplyTest, RandomPacketsOfLinksAndDirectories) {
  if (!Installed("unzip")) GTEST_SKIP() << "unzip missing";
  Area("ONE", kPublic | kRealNames);
  Ready();
  t.dir.Write("victim.txt", "the sysop's");
  const std::string reply = QwkReplyFile({To("1")});
  const std::vector<std::string> names = {"BRIMTEST.MSG", "brimtest.msg", "messages.dat",
                                          "BRIMTEST.QWK", ".junk",        "d"};
  const std::vector<std::string> targets = {t.dir / "victim.txt", t.dir / "planted", "..",
                                            "../../victim.txt", "."};
  door.user.archiver = archiver::kZip;
  door.transfer.unarchiverProgram = "/usr/bin/unzip";
  const std::string before = FilesOutsideWork(t.dir);
  std::mt19937 rng(20261213);
  // pick(n) draws uniformly from 0 to n - 1.
  const auto pick = [&](size_t n) { return std::uniform_int_distribution<size_t>(0, n - 1)(rng); };
  for (int round = 0; round < 40; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    std::vector<Member> members;
    for (size_t n = 1 + pick(5); n > 0; --n) {
      const std::string& name = names[pick(names.size())];
      // Each member is a file holding a reply or junk, a link to one of the targets, or a path
      // below the name, which makes that name a directory.
      switch (pick(3)) {
        case 0: members.push_back({name, pick(2) ? reply : "junk"}); break;
        case 1: members.push_back({name, targets[pick(targets.size())], true}); break;
        default: members.push_back({name + "/" + names[pick(names.size())], "x"}); break;
      }
    }
    t.dir.Write("work/BRIMTEST.REP", StoredZip(members));
    Run();
    const std::string entries = WorkEntries(t.dir);
    // Every line of the listing must end in the type letter f, so no link or directory was left.
    for (size_t end = entries.find('\n'); end != std::string::npos; end = entries.find('\n', end + 1))
      EXPECT_EQ(entries[end - 1], 'f') << entries;
    EXPECT_EQ(FilesOutsideWork(t.dir), before);
    EXPECT_EQ(t.dir.Read("victim.txt"), "the sysop's");
  }
}

}  // namespace
}  // namespace brim::test
