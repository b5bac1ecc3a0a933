/*
 * Exercises ImportBlueWaveReply end to end on a fixture BBS. Each test declares areas and calls
 * Ready, then writes reply text files and a UPL or UPI control file into the work directory. Run
 * adds the BRIMTEST.NEW packet and queues console keys before importing. Results are read back as
 * posted messages per area number, console output through Shown, the activity log through Logged,
 * the debug trace, and the list of tags that Tossed returns, one per line. The cases cover which
 * control file wins; how tags, names, attributes and addresses reach the stored message; how text
 * lines are rewritten; which file names may be read; and how damaged or missing files end an
 * import.
 */
#include "bluewave/bluewave_reply.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "door/debug_trace.h"
#include "door/supervision.h"
#include "session/door_trace.h"
#include "support/bluewave_reply_file.h"
#include "support/posted_messages.h"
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

const std::string kTear = "--- BRIM  1.00 Beta - OS/2\r";
const std::string kOrigin = " * Origin: Test origin (1:234/5)\r";

// The PID line, a MSGID line of the address with any serial, then `rest`.
::testing::AssertionResult HasIdentifiers(const std::string& text, const std::string& address,
                                          const std::string& rest) {
  // For address 1:234/5 the text must begin with the 0x01 PID line and the 0x01 MSGID line up to
  // the blank after the address. Eight characters from 0-9 or A-F follow, then a CR, then exactly
  // rest; lowercase hex letters fail.
  const std::string head = "\x01PID: BRIM \r\x01MSGID: " + address + " ";
  const size_t serialEnd = head.size() + 8;
  // The length is checked first, so the compares and the index at serialEnd stay inside text.
  bool ok = text.size() == serialEnd + 1 + rest.size() && text.compare(0, head.size(), head) == 0 &&
            text[serialEnd] == '\r' && text.compare(serialEnd + 1, rest.size(), rest) == 0;
  for (size_t i = head.size(); ok && i < serialEnd; ++i)
    ok = std::isdigit(static_cast<unsigned char>(text[i])) || (text[i] >= 'A' && text[i] <= 'F');
  if (ok) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "text: " << ::testing::PrintToString(text);
}

// The reply BBS, with the system name "Test BBS".
class BlueWaveReplyTest : public ReplyBbs {
 protected:
  // Sets the system name after the base Ready, so Test BBS is the value in effect; an area with an
  // empty origin shows this name in its Origin line.
  void Ready() {
    ReplyBbs::Ready();
    door.params.systemName = "Test BBS";
  }
  void TextFile(const std::string& name, const std::string& text) {
    t.dir.Write("work/" + name, text);
  }
  // Writes a UPL control file with the given header and runs one import on it.
  void ImportUpl(const std::vector<BwReply>& replies, const BwUplHeader& header = {}) {
    t.dir.Write("work/BRIMTEST.UPL", UplFile(replies, header));
    Run();
  }
  void Run() {
    // The packet must exist or the import stops early, as
    // WithoutAPacketOrAControlFileNothingIsImported shows.
    t.dir.Write("work/BRIMTEST.NEW", "packet");
    // Queues three spaces of console input for the import to consume.
    t.console.PushKeys("   ");
    ImportBlueWaveReply(Importer(), random);
  }
  // The debug trace of the runs in between.
  void Trace() {
    door.config.Debug = true;
    OpenDebugTrace(door);
  }
  std::string TraceText() {
    // Closes the trace before reading debug.txt back.
    CloseDebugTrace(door);
    return t.dir.Read("work/debug.txt");
  }
};

// Each reply its own subject: the same text twice is a duplicate only where
// a test wants one.
BwReply To(const std::string& tag, const std::string& textFile = "REPLY.001") {
  // The counter is shared by every test in the binary, so the numbers in the subjects depend on
  // test order; no test checks a subject made here.
  static int made = 0;
  BwReply r;
  r.tag = tag;
  r.subject = "Hi " + std::to_string(++made);
  r.textFile = textFile;
  return r;
}

TEST_F(BlueWaveReplyTest, TheOlderFormWinsAndHasNoTearLine) {
  Area("ONE", kPrivate | kPublic | kNetmail | kRealNames);
  Ready();
  // Both control files exist. The UPL's reply names NEWER.TXT, which is absent, and the UPI's
  // names REPLY.001, so a body of Older proves the UPI was used.
  TextFile("REPLY.001", "Older\r\n");
  t.dir.Write("work/BRIMTEST.UPL", UplFile({To("ONE", "NEWER.TXT")}));
  BwReply older = To("ONE");
  // Blanks around the subject are trimmed in the stored message.
  older.subject = "  Old form  ";
  older.to = "Jane Caller";
  t.dir.Write("work/BRIMTEST.UPI", UpiFile({older}));
  Trace();
  Run();
  const std::string trace = TraceText();

  const auto posted = Posted(1);
  ASSERT_EQ(posted.size(), 1u);
  const PostedMessage& m = posted[0];
  // The body is the file's text, followed directly by the Origin line and an empty line.
  EXPECT_TRUE(HasIdentifiers(m.text, "1:234/5", "Older\r" + kOrigin + "\r"));
  EXPECT_EQ(m.subject, "Old form");
  EXPECT_EQ(m.to, "Jane Caller");
  EXPECT_EQ(m.from, "Joe Caller");
  EXPECT_EQ(m.date, "03-05-00");
  EXPECT_EQ(m.time, "12:34:00");  // the store keeps minutes
  // Nothing the older form cannot say.
  EXPECT_FALSE(m.isPrivate);
  EXPECT_FALSE(m.crash);
  EXPECT_FALSE(m.killSent);
  EXPECT_EQ(m.replyTo, 0);
  EXPECT_EQ(m.dest, NetAddress{});
  EXPECT_TRUE(m.local);
  EXPECT_NE(trace.find("handling old type of upload\r\n"), std::string::npos);
  EXPECT_NE(trace.find("erase of BRIMTEST.upi failed\r\n"), std::string::npos);
  EXPECT_FALSE(t.dir.Exists("work/BRIMTEST.UPI"));
  EXPECT_FALSE(t.dir.Exists("work/BRIMTEST.NEW"));
  EXPECT_TRUE(t.dir.Exists("work/REPLY.001"));
}

TEST_F(BlueWaveReplyTest, TheNewerFormTracesItsHeaderAndClearsUp) {
  Area("ONE", kPublic | kRealNames);
  Ready();
  TextFile("REPLY.001", "Hello\r\n");
  BwUplHeader header;
  // A 60-character reader name appears in the trace cut to 50, and the login name appears in
  // capitals.
  header.readerName = std::string(60, 'R');
  Trace();
  ImportUpl({To("ONE")}, header);
  const std::string trace = TraceText();
  for (const std::string& line : std::vector<std::string>{
           "handling new type of upload", "readername " + std::string(50, 'R'),
        "loginname JOE CALLER", "alias Joe", "tearline ", "echotag is ONE", "Msg write error 0",
        "erase of BRIMTEST.upi failed"})
    EXPECT_NE(trace.find(line + "\r\n"), std::string::npos) << line;
  EXPECT_FALSE(t.dir.Exists("work/BRIMTEST.UPL"));
  EXPECT_FALSE(t.dir.Exists("work/BRIMTEST.NEW"));
  EXPECT_TRUE(t.dir.Exists("work/REPLY.001"));
  EXPECT_TRUE(Shown("Start your upload of your NEW File."));
  EXPECT_TRUE(Shown("Posted on ONE"));
  EXPECT_TRUE(Logged("Posted message on ONE"));
}

TEST_F(BlueWaveReplyTest, TagsMatchWhateverTheirCaseAndBlanks) {
  Area("ONE", kPublic | kRealNames);
  Area("Two_Mixed", kPublic | kRealNames);
  AddDivision();
  Ready();
  TextFile("REPLY.001", "Hi\r\n");
  // Tags are trimmed and matched without regard to case, so "  one " posts on ONE and "two_mixed
  // " posts on Two_Mixed.
  ImportUpl({To("  one "), To("TWO_MIXED"), To("NOWHERE"), To(""), To("two_mixed  ")});
  EXPECT_EQ(Posted(1).size(), 1u);
  EXPECT_EQ(Posted(2).size(), 2u);  // the one after the unknown tags too
  EXPECT_TRUE(Logged("Error  converting  Board  number -1"));
  EXPECT_TRUE(Logged("! B/W ERROR: Couldn't match NOWHERE"));
  EXPECT_TRUE(Logged("! B/W ERROR: Couldn't match "));  // an empty tag is no division marker
  // Tossed names each posting area once per post, spelled as the area spells its tag.
  EXPECT_EQ(Tossed(), "ONE\nTwo_Mixed\nTwo_Mixed\n");
}

TEST_F(BlueWaveReplyTest, ALocalAreaGetsTearAndOriginButNoControlLines) {
  Area("LOCAL", kPublic | kRealNames);
  sample::SampleArea& plain = Area("PLAIN", kPublic | kRealNames);
  // PLAIN has no origin text of its own, so its Origin line uses the system name set in Ready.
  plain.origin = "";
  Ready();
  TextFile("REPLY.001", "Hello\r\n\r\nBye\r\n");
  BwUplHeader reader;
  reader.tearLine = "Reader 2.0";
  ImportUpl({To("LOCAL"), To("PLAIN")});
  // The second import carries a reader tear line, which replaces the default one as "--- Reader
  // 2.0".
  ImportUpl({To("LOCAL")}, reader);
  const auto local = Posted(1);
  ASSERT_EQ(local.size(), 2u);
  // CR LF becomes CR and the empty line stays; the tear and Origin lines follow the text.
  EXPECT_EQ(local[0].text, "Hello\r\rBye\r" + kTear + kOrigin + "\r");
  EXPECT_EQ(local[1].text, "Hello\r\rBye\r--- Reader 2.0\r" + kOrigin + "\r");
  ASSERT_EQ(Posted(2).size(), 1u);
  EXPECT_EQ(Posted(2)[0].text, "Hello\r\rBye\r" + kTear + " * Origin: Test BBS (1:234/5)\r\r");
  EXPECT_EQ(Tossed(), "LOCAL\nPLAIN\nLOCAL\n");
}

TEST_F(BlueWaveReplyTest, EchomailGetsControlLinesAndBothAddressesWhenTheyDiffer) {
  struct Case {
    NetAddress primary, secondary;
    const char* origin;
    const char* msgid;
  } cases[] = {
      {{2, 250, 100, 0}, {2, 250, 100, 5}, "(2:250/100 2:250/100.5)", "2:250/100"},
      {{2, 250, 100, 0}, {2, 250, 100, 0}, "(2:250/100)", "2:250/100"},
      {{2, 250, 100, 3}, {}, "(2:250/100.3)", "2:250/100"},  // no secondary address
  };
  // ECHO1 to ECHO3 take the three address pairs in order, so case i is area i + 1. The Origin line
  // shows the primary address and adds the secondary one only when it is set and differs. The
  // MSGID uses the primary address without its point, as case three shows with .3.
  for (size_t i = 0; i < std::size(cases); ++i) {
    sample::SampleArea& a = Area("ECHO" + std::to_string(i + 1), kPublic | kEchomail | kAliases);
    a.primary = cases[i].primary;
    a.secondary = cases[i].secondary;
  }
  Ready();
  TextFile("REPLY.001", "Text\r\n");
  BwReply reply = To("ECHO1");
  reply.replyTo = 17;
  reply.attributes = 0x0002;  // private, in an area that has none
  ImportUpl({reply, To("ECHO2"), To("ECHO3")});
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(i + 1);
    const auto posted = Posted(static_cast<int>(i + 1));
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_TRUE(HasIdentifiers(posted[0].text, cases[i].msgid,
                               "Text\r" + kTear + " * Origin: Test origin " + cases[i].origin +
                                   "\r\r"));
    EXPECT_EQ(posted[0].orig, cases[i].primary);
    EXPECT_TRUE(posted[0].echoPending);
    EXPECT_TRUE(posted[0].local);
    // The private bit is dropped because ECHO1 lacks kPrivate, while the replyTo of 17 is kept.
    EXPECT_FALSE(posted[0].isPrivate);
    // An echo that takes only aliases posts under the caller's alias.
    EXPECT_EQ(posted[0].from, "Joe");
  }
  EXPECT_EQ(Posted(1)[0].replyTo, 17);
}

TEST_F(BlueWaveReplyTest, AReplyLinksToTheMessageItAnswersAndIsPostedOnce) {
  Msg threaded;
  // Message 1 carries a MSGID, so a reply with replyTo 1 gets a REPLY line that copies its address
  // and serial.
  threaded.text = "\x01MSGID: 2:250/10 00c0ffee\rWhich reader?\r";
  Area("ECHO", kPublic | kEchomail | kAliases, "Normal", {threaded});
  Ready();
  TextFile("REPLY.001", "This one.\r\n");
  BwReply answer = To("ECHO");
  answer.replyTo = 1;
  const std::vector<BwReply> packet = {answer, To("NOWHERE")};
  ImportUpl(packet);
  const auto posted = Posted(1);
  ASSERT_EQ(posted.size(), 2u);
  // The answer is the area's second message, after the threaded one, and its REPLY line sits
  // between the MSGID line and the text.
  EXPECT_TRUE(HasIdentifiers(posted[1].text, "1:234/5",
                             "\x01REPLY: 2:250/10 00c0ffee\rThis one.\r" + kTear + kOrigin + "\r"));
  EXPECT_TRUE(Shown("Not posted on NOWHERE: no such area"));
  EXPECT_TRUE(Logged(" B/W Not posted on NOWHERE: no such area"));
  EXPECT_TRUE(Shown("1 reply posted, 1 not posted"));

  // The same packet imported again finds the ECHO reply already posted, so nothing is added; the
  // unknown tag still counts as not posted.
  ImportUpl(packet);
  EXPECT_EQ(Posted(1).size(), 2u);
  EXPECT_TRUE(Shown("Not posted on ECHO: already posted"));
  EXPECT_TRUE(Shown("0 replies posted, 2 not posted"));
  EXPECT_EQ(Tossed(), "ECHO\n");
}

TEST_F(BlueWaveReplyTest, TwoRepliesOfOneSecondGetDifferentIdentifiers) {
  Area("ECHO", kPublic | kEchomail | kAliases);
  Ready();
  TextFile("REPLY.001", "Same\r\n");
  ImportUpl({To("ECHO"), To("ECHO")});
  const auto posted = Posted(1);
  ASSERT_EQ(posted.size(), 2u);
  // The PID line's CR is at index 11, so searching from 12 finds the end of the MSGID line. The
  // substring holds both lines, and only the serials can differ.
  const auto msgid = [](const std::string& text) { return text.substr(0, text.find('\r', 12)); };
  EXPECT_NE(msgid(posted[0].text), msgid(posted[1].text));
}

TEST_F(BlueWaveReplyTest, TheFromNameFollowsTheAreaAndTheCaller) {
  struct Case {
    uint16_t attributes;
    bool sysop;
    const char* from;  // null: not posted
  } cases[] = {
      {kPublic | kRealNames, false, "Joe Caller"},
      {kPublic | kAliases, false, "Joe"},
      {kPublic | kRealNames | kAliases, false, "Joe Caller"},
      {kPublic | kEchomail | kAliases, true, "Joe Caller"},
      {kPublic | kEchomail, false, nullptr},
      {kPublic, false, nullptr},
  };
  for (size_t i = 0; i < std::size(cases); ++i)
    Area("A" + std::to_string(i + 1), cases[i].attributes);
  Ready();
  // The stored names are badly spaced and cased, and the posted from name must still come out as
  // "Joe Caller" or "Joe".
  door.user.name = "  joe CALLER ";
  door.user.alias = "jOE";
  TextFile("REPLY.001", "Hi\r\n");
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(i + 1);
    const int area = static_cast<int>(i + 1);
    // Level 255 makes the caller the sysop, who posts under the real name even in an echo that
    // takes only aliases.
    door.caller.securityLevel = cases[i].sysop ? 255 : 10;
    ImportUpl({To("A" + std::to_string(area))});
    const auto posted = Posted(area);
    if (!cases[i].from) {
      EXPECT_TRUE(posted.empty());
      EXPECT_TRUE(Logged(" B/W Not posted on A" + std::to_string(area) +
                         ": the area takes neither real names nor aliases"));
      continue;
    }
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0].from, cases[i].from);
  }
  // Only the four areas that accepted a name got posts.
  EXPECT_EQ(Tossed(), "A1\nA2\nA3\nA4\n");
}

TEST_F(BlueWaveReplyTest, NetmailAttributesAndDestinationApplyInNetmailAreas) {
  struct Case {
    uint16_t attributes, netmail;
    bool crash, killSent, isPrivate;
  } cases[] = {
      {0x0010, 0x0002, true, false, false},
      {0x0010, 0x0080, false, true, false},
      {0x0010 | 0x0002, 0x0002 | 0x0200, false, false, true},
      {0x0010, 0x0200 | 0x0400, true, false, false},
      {0x0010, 0x0002 | 0x0080 | 0x0200 | 0x0400, true, true, false},
  };
  Area("NETMAIL", kPrivate | kNetmail | kRealNames);
  Area("LOCAL", kPublic | kRealNames);  // no private mail here
  Ready();
  TextFile("REPLY.001", "Netmail\r\n");
  std::vector<BwReply> replies;
  // Every reply goes to 2:250/100.7. Each table row pairs reply and netmail attribute bits with
  // the crash, kill-sent and private flags the stored message must show.
  for (const Case& c : cases) {
    BwReply r = To("NETMAIL");
    r.attributes = c.attributes;
    r.netmailAttributes = c.netmail;
    r.zone = 2, r.net = 250, r.node = 100, r.point = 7;
    replies.push_back(r);
  }
  // The same bits in a plain local area leave every netmail flag clear and give no destination.
  BwReply local = To("LOCAL");
  local.attributes = 0x0010 | 0x0002;
  local.netmailAttributes = 0x0002 | 0x0080;
  local.zone = 2, local.net = 250, local.node = 100;
  replies.push_back(local);
  ImportUpl(replies);

  const auto netmail = Posted(1);
  ASSERT_EQ(netmail.size(), std::size(cases));
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(netmail[i].crash, cases[i].crash);
    EXPECT_EQ(netmail[i].killSent, cases[i].killSent);
    EXPECT_EQ(netmail[i].isPrivate, cases[i].isPrivate);
    EXPECT_EQ(netmail[i].dest, (NetAddress{2, 250, 100, 7}));
    EXPECT_EQ(netmail[i].orig, (NetAddress{1, 234, 5, 0}));
  }
  const auto posted = Posted(2);
  ASSERT_EQ(posted.size(), 1u);
  EXPECT_FALSE(posted[0].crash);
  EXPECT_FALSE(posted[0].killSent);
  EXPECT_FALSE(posted[0].isPrivate);
  EXPECT_EQ(posted[0].dest, NetAddress{});
}

TEST_F(BlueWaveReplyTest, AFidoNetmailAreaGetsTheAddressLines) {
  // The area's own address has point 2, which must show in the FMPT line and in the Origin line.
  sample::SampleArea& a = FidoArea("FIDONET", kPrivate | kNetmail | kRealNames);
  a.primary = {1, 234, 5, 2};
  Ready();
  TextFile("REPLY.001", "Over there\r\n");
  BwReply r = To("FIDONET");
  r.attributes = 0x0010 | 0x0002;
  r.zone = 2, r.net = 250, r.node = 100, r.point = 7;
  ImportUpl({r});
  const auto posted = Posted(1);
  ASSERT_EQ(posted.size(), 1u);
  const std::string& text = posted[0].text;
  EXPECT_NE(text.find("\x01" "FMPT 2\r"), std::string::npos) << text;
  EXPECT_NE(text.find("\x01TOPT 7\r"), std::string::npos) << text;
  // INTL gives the destination first and the origin second, both without points; the points travel
  // in FMPT and TOPT.
  EXPECT_NE(text.find("\x01INTL 2:250/100 1:234/5\r"), std::string::npos) << text;
  EXPECT_NE(text.find("\x01MSGID: 1:234/5 "), std::string::npos) << text;
  EXPECT_NE(text.find("Over there\r" + kTear + " * Origin: Test origin (1:234/5.2)\r"),
            std::string::npos)
      << text;
  EXPECT_TRUE(posted[0].isPrivate);
}

TEST_F(BlueWaveReplyTest, TextLinesAreKeptWholeAndSplitAt255) {
  Area("LOCAL", kPublic | kRealNames);
  Ready();
  // A 300-character line: the first 255 characters make one stored line and the other 45 go to the
  // next.
  const std::string longLine = std::string(255, 'a') + std::string(45, 'b');
  struct Case {
    const char* name;
    std::string file, lines;
  } cases[] = {
      {"line ends of every kind", "one\r\ntwo\nthree\rfour", "one\rtwo\rthree\rfour\r"},
      {"empty lines stay", "\r\n\r\nend\r\n", "\r\rend\r"},
      {"255 characters fit", std::string(255, 'x') + "\r\n", std::string(255, 'x') + "\r"},
      {"longer lines are split", longLine + "\r\nnext\r\n",
       std::string(255, 'a') + "\r" + std::string(45, 'b') + "\rnext\r"},
      {"Ctrl-Z ends the text", "kept\r\n\x1A" "dropped\r\n", "kept\r"},
      {"NUL bytes are dropped", std::string("a\0b\r\n", 5), "ab\r"},
      {"empty file", "", ""},
  };
  // Each case gets its own file, T0.TXT and on, and its own reply on LOCAL, so the posted order
  // matches the case order.
  std::vector<BwReply> replies;
  for (size_t i = 0; i < std::size(cases); ++i) {
    const std::string name = "T" + std::to_string(i) + ".TXT";
    TextFile(name, cases[i].file);
    replies.push_back(To("LOCAL", name));
  }
  ImportUpl(replies);
  const auto posted = Posted(1);
  ASSERT_EQ(posted.size(), std::size(cases));
  for (size_t i = 0; i < std::size(cases); ++i)
    EXPECT_EQ(posted[i].text, cases[i].lines + kTear + kOrigin + "\r") << cases[i].name;
}

TEST_F(BlueWaveReplyTest, OnlyABareFileInTheWorkDirectoryIsRead) {
  Area("ECHO", kPublic | kEchomail | kAliases);
  Ready();
  // Files the caller must not be able to post.
  t.dir.Write("secret.txt", "SECRET\r\n");
  t.dir.MakeDir("work/sub");
  TextFile("sub/INNER.TXT", "SECRET\r\n");
  ASSERT_EQ(symlink("../secret.txt", (t.dir / "work/LINK.TXT").c_str()), 0);
  // Each name is missing or empty, points outside the work directory, into a subdirectory or
  // through a link, or holds a control character; none may be read.
  const std::string names[] = {"MISSING.TXT",   "../secret.txt", t.dir / "secret.txt",
                               "sub/INNER.TXT", "sub\\INNER.TXT", "C:secret.txt",
                               "..",            "",               "LINK.TXT",
                               std::string("REPLY\x01.TXT")};
  std::vector<BwReply> replies;
  for (const std::string& name : names) replies.push_back(To("ECHO", name));
  ImportUpl(replies);
  const auto posted = Posted(1);
  ASSERT_EQ(posted.size(), std::size(names));
  for (size_t i = 0; i < std::size(names); ++i) {
    SCOPED_TRACE(names[i]);
    // Each reply is still posted, but with an empty body: only the identifiers, the tear line and
    // the Origin line.
    EXPECT_TRUE(HasIdentifiers(posted[i].text, "1:234/5", kTear + kOrigin + "\r"));
    // The log shows at most 13 characters of each name.
    EXPECT_TRUE(Logged("BW UPLOAD " + names[i].substr(0, 13) + " *** missing ***"));
  }
  // Each post adds ECHO and a newline, five characters, to the tossed list.
  EXPECT_EQ(Tossed().size(), std::size(names) * 5);
}

TEST_F(BlueWaveReplyTest, AnAreaTheCallerMayNotUseIsSkipped) {
  Area("OPEN", kPublic | kRealNames);
  // STAFF needs Sysop access, which the default caller lacks, so its reply is skipped while OPEN's
  // goes through.
  Area("STAFF", kPublic | kRealNames, "Sysop");
  Ready();
  TextFile("REPLY.001", "Hi\r\n");
  ImportUpl({To("STAFF"), To("OPEN")});
  EXPECT_TRUE(Posted(2).empty());
  EXPECT_EQ(Posted(1).size(), 1u);
  EXPECT_FALSE(Shown("Posted on STAFF"));
  EXPECT_EQ(Tossed(), "OPEN\n");
}

TEST_F(BlueWaveReplyTest, AReplyTheBaseRefusesIsNotReportedAsPosted) {
  Area("ONE", kPublic | kRealNames);
  Ready();
  TextFile("REPLY.001", "Hi\r\n");
  // Locks fail with kLockViolation while this is set, so the base refuses to store the message.
  fs.lockResult = platform::fserr::kLockViolation;
  ImportUpl({To("ONE")});
  fs.lockResult.reset();
  EXPECT_TRUE(Posted(1).empty());
  // The refusal is shown and logged with its error code, and no success line or tossed tag
  // appears.
  EXPECT_TRUE(Shown("Not posted on ONE: the message base refused it, error 5"));
  EXPECT_FALSE(Shown("Posted on"));
  EXPECT_TRUE(Logged(" B/W Not posted on ONE: the message base refused it, error 5")) << ActivityLog();
  EXPECT_EQ(ActivityLog().find("Posted message"), std::string::npos);
  EXPECT_EQ(Tossed(), "");
}

TEST_F(BlueWaveReplyTest, WithoutAPacketOrAControlFileNothingIsImported) {
  Area("ONE", kPublic | kRealNames);
  Ready();
  TextFile("REPLY.001", "Hi\r\n");
  t.dir.Write("work/BRIMTEST.UPL", UplFile({To("ONE")}));
  // Without Run there is no BRIMTEST.NEW, so the import stops before it reads the UPL and leaves
  // the file in place.
  t.console.PushKeys(" ");
  ImportBlueWaveReply(Importer(), random);
  EXPECT_TRUE(Shown("Can't find Uploaded NEW file !!!"));
  EXPECT_TRUE(Logged("Can't find uploaded NEW file"));
  EXPECT_TRUE(Posted(1).empty());
  EXPECT_TRUE(t.dir.Exists("work/BRIMTEST.UPL"));

  // A control file that is a link is no control file.
  t.dir.Write("elsewhere.upl", UplFile({To("ONE")}));
  unlink((t.dir / "work/BRIMTEST.UPL").c_str());
  // The UPL is now a link to a file outside the work directory; the import treats it as absent and
  // keeps the packet.
  ASSERT_EQ(symlink("../elsewhere.upl", (t.dir / "work/BRIMTEST.UPL").c_str()), 0);
  Run();
  EXPECT_TRUE(Shown("No UPL or UPI file in package!!"));
  EXPECT_TRUE(Logged("Can't find uploaded UPL or UPI file"));
  EXPECT_TRUE(Posted(1).empty());
  EXPECT_TRUE(t.dir.Exists("work/BRIMTEST.NEW"));
}

TEST_F(BlueWaveReplyTest, ARecordCutShortEndsTheImportUnposted) {
  Area("ONE", kPublic | kRealNames);
  Area("TWO", kPublic | kRealNames);
  Ready();
  TextFile("REPLY.001", "Hi\r\n");
  Trace();
  const std::string upl = UplFile({To("ONE"), To("TWO")});
  // The first run reads ONE's whole record and stops inside TWO's, so only ONE's reply is posted.
  t.dir.Write("work/BRIMTEST.UPL", upl.substr(0, upl.size() - 100));  // TWO's tag is there
  Run();
  // The UPI is also cut inside its second record, so this run again posts only ONE's reply.
  t.dir.Write("work/BRIMTEST.UPI", UpiFile({To("ONE"), To("TWO")}).substr(0, 55 + 184 + 183));
  Run();
  // The header alone is short.
  t.dir.Write("work/BRIMTEST.UPL", UplFile({To("ONE")}).substr(0, 255));
  Run();
  const std::string trace = TraceText();
  // Area 1 has two posts, one from each of the first two runs; TWO never gets a post.
  EXPECT_EQ(Posted(1).size(), 2u);
  EXPECT_TRUE(Posted(2).empty());
  EXPECT_NE(trace.find("io error blockread uploadfile 38\r\n"), std::string::npos);
  EXPECT_NE(trace.find("io error blockread uploadfile\r\n"), std::string::npos);
}

TEST_F(BlueWaveReplyTest, TheUnarchiverGetsTheConfiguredExtractionArguments) {
  Area("ONE", kPublic | kRealNames);
  Ready();
  door.config.zipunzip = "-o";
  door.config.unlha = "e";
  door.config.unrar = "e -y";
  door.config.unarj = "x";
  // The fake unarchiver appends its arguments to the arguments file, one line per run.
  t.dir.Write("unarchiver", "#!/bin/sh\necho \"$*\" >> " + (t.dir / "arguments") + "\n");
  ASSERT_EQ(chmod((t.dir / "unarchiver").c_str(), 0755), 0);
  door.transfer.unarchiverProgram = t.dir / "unarchiver";
  // There is one run per archiver. Each configured argument string comes before the packet name,
  // except ARJ's, where -y is added after it.
  for (int32_t choice : {archiver::kZip, archiver::kLha, archiver::kRar, archiver::kArj}) {
    door.user.archiver = choice;
    Run();
  }
  // The packet keeps the caller's spelling; the unarchiver runs in a
  // directory of its own inside the work directory.
  EXPECT_EQ(t.dir.Read("arguments"),
            "-o ../BRIMTEST.NEW\ne ../BRIMTEST.NEW\ne -y ../BRIMTEST.NEW\nx ../BRIMTEST.NEW -y\n");
}

// Of a packet only the control file and the text files its records name
// reach the work directory, and only as regular files.
TEST_F(BlueWaveReplyTest, NothingButTheFilesTheImportReadsComesOutOfAPacket) {
  // 7zz builds a zip that keeps symlinks as links (-snl), and unzip extracts it; without both
  // tools the test is skipped.
  if (std::system("command -v 7zz >/dev/null && command -v unzip >/dev/null") != 0)
    GTEST_SKIP() << "7zz or unzip missing";
  Area("ONE", kPublic | kRealNames);
  Ready();
  t.dir.Write("victim.txt", "the sysop's");
  t.dir.MakeDir("caller");
  t.dir.MakeDir("caller/sub");
  // The caller's archive holds the two named replies, a settings file, a hidden file and a
  // subdirectory. It also holds three links to the victim file: one named as a reply, one as the
  // UPI and one as bluelist.
  t.dir.Write("caller/BRIMTEST.UPL", UplFile({To("ONE", "REPLY.001"), To("ONE", "REPLY.002")}));
  t.dir.Write("caller/REPLY.001", "Kept\r\n");
  t.dir.Write("caller/BRIMTEST.PDQ", "settings");
  t.dir.Write("caller/.junk", "junk");
  t.dir.Write("caller/sub/x", "x");
  for (const char* name : {"REPLY.002", "BRIMTEST.UPI", "bluelist"})
    ASSERT_EQ(symlink((t.dir / "victim.txt").c_str(), (t.dir / "caller/" + name).c_str()), 0);
  ASSERT_EQ(std::system(("cd " + (t.dir / "caller") +
                         " && 7zz a -tzip -snl ../work/BRIMTEST.NEW . >/dev/null").c_str()),
            0);
  door.user.archiver = archiver::kZip;
  door.transfer.unarchiverProgram = "/usr/bin/unzip";
  door.config.zipunzip = "-o";
  t.console.PushKeys("   ");
  // Called directly instead of Run, which would overwrite the zip with a plain text packet.
  ImportBlueWaveReply(Importer(), random);
  const auto posted = Posted(1);
  ASSERT_EQ(posted.size(), 2u);
  EXPECT_EQ(posted[0].text.substr(0, 5), "Kept\r");
  // REPLY.002 was a link in the archive, so its body does not show the victim's text.
  EXPECT_EQ(posted[1].text.find("sysop"), std::string::npos);
  EXPECT_TRUE(Logged("BW UPLOAD REPLY.002 *** missing ***"));
  // The text files stay until the work directory is emptied.
  EXPECT_EQ(std::system(("cd " + (t.dir / "work") + " && test \"$(ls -A)\" = REPLY.001").c_str()), 0);
  // The victim file is unchanged, so nothing was written through an extracted link.
  EXPECT_EQ(t.dir.Read("victim.txt"), "the sysop's");
}

// Damaged control files: cut anywhere, bytes flipped anywhere. The import
// must neither crash nor read out of bounds (the sanitizer build checks),
// and can post no more replies than the file has records.
TEST_F(BlueWaveReplyTest, DamagedControlFilesNeverCrashTheImport) {
  Area("ONE", kPublic | kRealNames);
  Area("ECHO", kPrivate | kNetmail | kEchomail | kAliases);
  Ready();
  TextFile("REPLY.001", "Hello\r\n");
  BwReply netmail = To("ECHO");
  netmail.attributes = 0x0012;
  netmail.netmailAttributes = 0x0682;
  const std::vector<BwReply> replies = {To("ONE"), netmail, To("ONE", "")};
  // A fixed seed gives every run of the test the same damaged files.
  std::mt19937 rng(20240611);
  size_t total = 0;
  for (int round = 0; round < 160; ++round) {
    // Even rounds damage a UPL and odd rounds a UPI; every third round also cuts the file at a
    // random length, possibly zero.
    const bool newer = round % 2 == 0;
    std::string file = newer ? UplFile(replies) : UpiFile(replies);
    if (round % 3 == 0) file.resize(std::uniform_int_distribution<size_t>(0, file.size())(rng));
    // Up to twelve random bytes are overwritten. The loop stops on an empty file, where there is
    // no index to pick.
    const int flips = std::uniform_int_distribution<int>(0, 12)(rng);
    for (int i = 0; i < flips && !file.empty(); ++i) {
      const size_t at = std::uniform_int_distribution<size_t>(0, file.size() - 1)(rng);
      file[at] = static_cast<char>(rng() & 0xFF);
    }
    t.dir.Write(newer ? "work/BRIMTEST.UPL" : "work/BRIMTEST.UPI", file);
    Run();
    const size_t now = Posted(1).size() + Posted(2).size();
    // Posts only accumulate, so the difference is this round's count, which may not exceed the
    // three records.
    EXPECT_LE(now - total, replies.size());
    total = now;
  }
  // At least one round must post something, or the test would pass without ever importing.
  EXPECT_GT(total, 0u);
}

}  // namespace
}  // namespace brim::test
