/*
 * Tests the Blue Wave packet writer on a fixture BBS. Areas are added with AddArea and Load makes
 * them live. Pack then runs the steps a download runs: it creates the packet files, writes the
 * .inf control file, packs messages and closes the files. The packet is read back as .fti headers,
 * .mix index records and .dat texts, and each area's lastread pointer shows which messages count
 * as delivered. Some tests run the steps by hand, so that a file can be jammed or the file size
 * limited between areas.
 */
#include "bluewave/bluewave_writer.h"

#include <fcntl.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "bbs/open_area.h"
#include "door/debug_trace.h"
#include "msgbase/fido_base.h"
#include "msgbase/squish_base.h"
#include "session/door_trace.h"
#include "support/bluewave_packet.h"
#include "support/file_size_limit.h"
#include "support/packet_bbs.h"

namespace brim::test {
namespace {

using sample::attr::kAliases;
using sample::attr::kAnyName;
using sample::attr::kEchomail;
using sample::attr::kNetmail;
using sample::attr::kPrivate;
using sample::attr::kPublic;

// n messages with empty texts, for tests that care only about counts.
std::vector<Msg> Many(int n) { return std::vector<Msg>(static_cast<size_t>(n), Msg{.text = ""}); }

class BlueWaveWriterTest : public PacketBbs {
 protected:
  // The writer's four steps, as a download runs them.
  void Pack(bool allAreas = true, int area = 1) {
    // Start must come first, since it creates the files that packing writes to; CloseBlueWaveFiles
    // ends the run.
    Start();
    PackBlueWave(Builder(), *bw, allAreas, area);
    CloseBlueWaveFiles(door.store, *bw);
  }
  void Start() {
    // The root name fixes the file names read back below: BRIMTEST.fti, .mix, .dat and .inf.
    door.params.rootName = "BRIMTEST";
    bw = std::make_unique<BlueWavePacket>();
    CreateBlueWaveFiles(Builder(), *bw);
    WriteBlueWaveControl(Builder(), *bw);
  }

  std::vector<BwFti> Headers() { return ReadFti(Work("BRIMTEST.fti")); }
  std::vector<BwMix> Mix() { return ReadMix(Work("BRIMTEST.mix")); }
  std::string Text(const BwFti& h) { return DatText(Work("BRIMTEST.dat"), h); }

  // A file of the packet that refuses every write from here on.
  void Jam(SharedFile& file) {
    // The new handle is a read-only descriptor on the same host file, so the file keeps what was
    // already written but later writes fail.
    file.handle = platform::FileHandle(open(fs.HostPath(file.name).c_str(), O_RDONLY | O_CLOEXEC));
  }

  // Opens area n's base again and gives its message `number`'s header.
  std::unique_ptr<SquishBase> Reopen(int n, int32_t number) {
    auto base = std::make_unique<SquishBase>(door.store);
    base->SetBasePath(areas[static_cast<size_t>(n) - 1].path);
    EXPECT_EQ(base->OpenBase(), Error{});
    // Seeks to the message and reads its header, so the caller can test flags such as the received
    // mark.
    base->SeekFrom(number);
    base->ReadHeader();
    return base;
  }

  // Adds messages with every header field a test sets itself.
  void AddMessages(int n, const std::vector<std::function<void(MessageBase&)>>& fill) {
    std::unique_ptr<MessageBase> base;
    // Base type 1 gets a Fido base, and any other type gets a Squish base.
    if (areas[static_cast<size_t>(n) - 1].baseType == 1)
      base = std::make_unique<FidoBase>(door.store);
    else
      base = std::make_unique<SquishBase>(door.store);
    base->SetBasePath(areas[static_cast<size_t>(n) - 1].path);
    ASSERT_EQ(base->OpenBase(), Error{});
    for (const auto& f : fill) {
      base->BeginNewMessage();
      // Sample fields are filled first, then the test's function overrides the ones it sets, and
      // each message is committed before the next.
      sample::FillNewMessage(*base, Msg{.text = ""}.Sample());
      f(*base);
      ASSERT_EQ(base->CommitMessage(), Error{});
    }
    EXPECT_TRUE(base->CloseBase().ok());
  }

  std::unique_ptr<BlueWavePacket> bw;
};

TEST_F(BlueWaveWriterTest, PackageSizeEndsThePacketAndLaterAreasGetEmptyIndexRecords) {
  AddArea("ONE", kPublic, Many(300));
  AddArea("TWO", kPublic, Many(300));
  AddArea("THREE", kPublic, Many(1));
  Load();
  // In this setup the packet holds 500 messages: ONE goes whole, TWO stops at 200 and THREE packs
  // nothing.
  Pack();

  const std::vector<BwMix> mix = Mix();
  ASSERT_EQ(mix.size(), 3u);
  // Still selected, so the reader keeps it; its mail waits for the next packet.
  EXPECT_EQ(mix[2].area, "3");
  EXPECT_EQ(mix[2].total, 0);
  // Its offset of 500 * 186 points just past the last header in .fti.
  EXPECT_EQ(mix[2].ftiOffset, 500u * 186);
  EXPECT_EQ(mix[0].area, "1");
  EXPECT_EQ(mix[0].total, 300);
  EXPECT_EQ(mix[0].ftiOffset, 0u);
  EXPECT_EQ(mix[1].area, "2");
  EXPECT_EQ(mix[1].total, 200);
  EXPECT_EQ(mix[1].ftiOffset, 300u * 186);
  const std::vector<BwFti> headers = Headers();
  ASSERT_EQ(headers.size(), 500u);
  EXPECT_EQ(headers[300].number, 1);
  EXPECT_EQ(headers[499].number, 200);
  EXPECT_EQ(headers[499].offset, 499u);  // one blank per empty text
  EXPECT_TRUE(Shown("Maximum Package Size Reached"));
  // Each lastread pointer moves only as far as its area was packed.
  EXPECT_EQ(LastRead(1), 300u);
  EXPECT_EQ(LastRead(2), 200u);
  EXPECT_EQ(LastRead(3), 0u);
}

TEST_F(BlueWaveWriterTest, WhoseMailIsPackedAndWhichIsPersonal) {
  struct Case {
    const char* name;
    uint16_t attributes;
    std::vector<Msg> messages;
    std::vector<std::string> packed;  // subjects, "*" for personal
    uint16_t personal;
    uint32_t lastRead;
  };
  const Msg toJoe{.to = "JOE CALLER", .isPrivate = true, .subject = "mine"};
  const Msg toAlias{.to = "joe", .isPrivate = true, .subject = "alias"};
  const Msg toBob{.to = "Bob", .isPrivate = true, .subject = "bobs"};
  const Msg publicToJoe{.to = "Joe Caller", .subject = "open to me"};
  const Msg publicToAll{.to = "All", .subject = "open"};
  // Only the caller's own private mail is flagged personal; the area's
  // personal count is all mail addressed to the caller.
  const std::vector<Case> cases = {
      // Public areas take all but others' private mail; a public message
      // after a personal one is not personal.
      {"public", kPrivate | kPublic, {toBob, toJoe, publicToAll, toAlias, publicToJoe},
       {"*mine", "open", "*alias", "open to me"}, 3, 5},
      // Only private mail for the caller; a public message goes along only
      // right after a packed one.
      {"private", kPrivate, {publicToAll, toJoe, publicToJoe, toBob, publicToAll, toAlias},
       {"*mine", "open to me", "*alias"}, 3, 6},
      // Where private mail is not allowed nothing is flagged personal, but
      // private mail still goes to its addressee alone.
      {"public only", kPublic, {toJoe, toBob, publicToAll}, {"mine", "open"}, 1, 3},
  };
  // A worked case, "private": the first open message is skipped because nothing was packed before
  // it. mine is packed as personal, open to me follows a packed one, bobs is skipped and so is the
  // next open, and alias is packed. The personal count is 3, for mine, open to me and alias, and
  // lastread 6 reaches the last message examined.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    areas.clear();
    AddArea(std::string("A") + c.name, c.attributes, c.messages);
    Load();
    Pack();
    std::vector<std::string> packed;
    for (const BwFti& h : Headers())
      packed.push_back(((h.flags & 0x0001) ? "*" : "") + h.subject);
    EXPECT_EQ(packed, c.packed);
    ASSERT_EQ(Mix().size(), 1u);
    EXPECT_EQ(Mix()[0].total, c.packed.size());
    EXPECT_EQ(Mix()[0].personal, c.personal);
    EXPECT_EQ(LastRead(1), c.lastRead);
  }
}

// A second caller's packet holds none of the first caller's private mail;
// the addressee's, the sender's and the sysop's do.
TEST_F(BlueWaveWriterTest, PrivateMailOnlyForItsAddresseeItsSenderAndTheSysop) {
  const Msg janeToJoe{.to = "JOE CALLER", .isPrivate = true, .from = "jane", .subject = "private"};
  const Msg open{.to = "joe", .subject = "open"};
  struct Caller {
    const char* name;
    const char* alias;
    int16_t level;
    std::vector<std::string> packed;  // subjects, "*" for personal
    uint16_t personal;                // the .mix count
  };
  const std::vector<Caller> callers = {
      {"Joe Caller", "Joe", 10, {"*private", "open"}, 2},
      {"Jane Caller", "Jane", 10, {"private", "open"}, 0},
      {"Bob Reader", "", 10, {"open"}, 0},
      {"Sy Sop", "", 255, {"private", "open"}, 0},
  };
  // Jane sent the private message, so she gets it without the personal flag. Bob gets only the
  // open one, and the sysop at level 255 gets both.
  AddArea("BOTH", kPrivate | kPublic, {janeToJoe, open});
  for (const Caller& c : callers) {
    SCOPED_TRACE(c.name);
    Load();
    // Without lastread updates, each caller starts from the first message of the same area.
    door.config.setlastread = false;
    door.user.name = c.name;
    door.user.alias = c.alias;
    door.caller.securityLevel = c.level;
    Pack();
    std::vector<std::string> packed;
    for (const BwFti& h : Headers()) packed.push_back(((h.flags & 0x0001) ? "*" : "") + h.subject);
    EXPECT_EQ(packed, c.packed);
    ASSERT_EQ(Mix().size(), 1u);
    // Joe's count of 2 also takes in the open message addressed to joe.
    EXPECT_EQ(Mix()[0].personal, c.personal);
  }
}

TEST_F(BlueWaveWriterTest, SkippedMessagesStillCountTowardsThePackageSize) {
  const Msg toBob{.to = "Bob", .isPrivate = true};
  AddArea("PRIVATE", kPrivate, {toBob, toBob, Msg{.to = "Joe", .isPrivate = true}});
  Load();
  // The two private messages to Bob are examined and skipped but use up the limit of two, so Joe's
  // message is never reached.
  door.session.maxMessages = 2;
  Pack();
  EXPECT_TRUE(Headers().empty());
  ASSERT_EQ(Mix().size(), 1u);
  EXPECT_EQ(Mix()[0].total, 0);
  EXPECT_TRUE(Shown("Maximum Package Size Reached"));
  // No message went into the packet, so the pointer stays at 0.
  EXPECT_EQ(LastRead(1), 0u);
}

TEST_F(BlueWaveWriterTest, HeaderFieldsComeFromTheMessage) {
  AddArea("SQUISH", kPublic, {});
  AddMessages(1, {[](MessageBase& b) {
                    b.SetFromName("Jane Caller");
                    b.SetToName("mcDONALD o'BRIEN");
                    b.SetSubject(std::string(55, 's'));
                    b.SetDateText("03-01-00");
                    b.SetTimeText("18:40");
                    b.SetReplyTo(70000);
                    b.SetNextReply(3);
                    b.SetOrigAddress({2, 345, 6, 7});
                    b.MarkLocal(true);
                  },
                  [](MessageBase& b) { b.SetReplyTo(1); }});
  sample::SampleArea fido;
  fido.tag = fido.description = "FIDO";
  fido.path = t.dir / "msg/fido";
  fido.baseType = 1;
  fido.attributes = kPublic;
  fido.access = "Normal";
  t.dir.MakeDir("msg/fido");
  areas.push_back(fido);
  AddMessages(2, {[](MessageBase& b) { b.SetTimeText("07:05"); }});
  Load();
  Pack();

  const std::vector<BwFti> h = Headers();
  ASSERT_EQ(h.size(), 3u);
  EXPECT_EQ(h[0].from, "Jane Caller");
  // Each letter that starts a word or follows an apostrophe is made upper case, and the rest lower
  // case.
  EXPECT_EQ(h[0].to, "Mcdonald O'Brien");
  // A 55-character subject keeps 50.
  EXPECT_EQ(h[0].subject, std::string(50, 's'));
  // The date and the HH:MM time are joined, with seconds of 00 added for Squish.
  EXPECT_EQ(h[0].date, "03-01-00 18:40:00");
  EXPECT_EQ(h[0].number, 1);
  // Reply numbers keep only their low 16 bits: 70000 is 0x11170 and is stored as 0x1170, which is
  // 4464.
  EXPECT_EQ(h[0].replyTo, 70000 & 0xFFFF);
  EXPECT_EQ(h[0].nextReply, 3);
  // The local mark is the only mark set on this message and shows as 0x0100; the second message,
  // without it, has flags 0.
  EXPECT_EQ(h[0].flags, 0x0100);
  EXPECT_EQ(h[0].zone, 2);
  EXPECT_EQ(h[0].net, 345);
  EXPECT_EQ(h[0].node, 6);
  EXPECT_EQ(h[1].number, 2);
  EXPECT_EQ(h[1].replyTo, 1);
  EXPECT_EQ(h[1].flags, 0);
  EXPECT_EQ(h[2].date, "03-05-00 07:05");  // Fido keeps no seconds
  const std::vector<BwMix> mix = Mix();
  ASSERT_EQ(mix.size(), 2u);
  EXPECT_EQ(mix[1].area, "2");
  // The Fido area's index record starts after the two Squish headers, at 2 * 186.
  EXPECT_EQ(mix[1].ftiOffset, 2u * 186);
}

TEST_F(BlueWaveWriterTest, TextsArriveWithCarriageReturnsOnly) {
  struct Case {
    std::string stored, packed;
  };
  // Each pair is a stored text and what .dat must hold. CR LF becomes CR, lone LF and 0x8D bytes
  // are dropped, and a text keeps at most 20000 characters, so after 19999 x and a CR LF the tail
  // is lost.
  const std::vector<Case> cases = {
      {"", ""},
      {"one\r\ntwo\r\n", "one\rtwo\r"},
      {"\x01MSGID: 1:2/3 4\rsoft\x8D wrap\rSEEN-BY: 234/5\r", "\x01MSGID: 1:2/3 4\rsoft wrap\rSEEN-BY: 234/5\r"},
      {"no line end", "no line end"},
      {"\n\n\x8D", ""},
      {std::string(20005, 'x'), std::string(20000, 'x')},
      {std::string(19999, 'x') + "\r\n" + "tail", std::string(19999, 'x') + "\r"},
  };
  std::vector<Msg> msgs;
  for (const Case& c : cases) msgs.push_back(Msg{.text = c.stored});
  AddArea("TEXTS", kPublic, msgs);
  Load();
  Pack();

  const std::vector<BwFti> h = Headers();
  ASSERT_EQ(h.size(), cases.size());
  uint32_t offset = 0;
  for (size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(h[i].offset, offset);
    EXPECT_EQ(h[i].length, cases[i].packed.size());
    EXPECT_EQ(Text(h[i]), cases[i].packed);
    // Each text is followed by one extra byte in .dat, so the next text starts 1 + length further
    // on; an empty text still takes that byte.
    offset += 1 + h[i].length;
  }
  // The file ends right after the last text's extra byte.
  EXPECT_EQ(Work("BRIMTEST.dat").size(), offset);
}

TEST_F(BlueWaveWriterTest, APersonalAttachGoesIntoTheListAndIsMarkedReceived) {
  t.dir.MakeDir("attach");
  t.dir.Write("attach/Report.txt", "report");
  t.dir.Write("secret.txt", "secret");
  auto attach = [](std::string to, bool priv, std::string subject) {
    return Msg{.to = std::move(to), .isPrivate = priv, .subject = std::move(subject), .attached = true};
  };
  // Messages 1 and 2 attach Report.txt under different cases. Message 3 is Bob's private mail, 4
  // climbs out of the attach directory, and 5 names a missing file.
  AddArea("FILES", kPrivate | kPublic,
          {attach("Joe Caller", true, "report.txt"), attach("All", false, "Report.txt"),
           attach("Bob", true, "Report.txt"), attach("Joe", true, "../secret.txt"),
           attach("Joe", true, "missing.txt")});
  Load();
  door.params.attachPath = t.dir / "attach";
  Pack();

  // Bob's private message is not packed for Joe at all.
  const std::vector<BwFti> h = Headers();
  ASSERT_EQ(h.size(), 4u);
  // Private attaches to the caller carry 0x0011, and the public one carries 0. The two files that
  // are left out still get the same flags as the one that is sent.
  EXPECT_EQ(h[0].flags, 0x0011);
  EXPECT_EQ(h[1].flags, 0);
  EXPECT_EQ(h[2].flags, 0x0011);
  EXPECT_EQ(h[3].flags, 0x0011);
  // The list names the attached file once, after the four packet files, by its path on disk in the
  // case stored there.
  EXPECT_EQ(Work("bluelist"), "BRIMTEST.inf\nBRIMTEST.fti\nBRIMTEST.mix\nBRIMTEST.dat\n" +
                                  (t.dir / "attach/Report.txt") + "\n");
  // Only the message whose file went into the packet is marked received.
  EXPECT_TRUE(Reopen(1, 1)->TestReceived());
  for (int32_t n : {2, 3, 4, 5}) EXPECT_FALSE(Reopen(1, n)->TestReceived()) << n;
  const std::string log = ActivityLog();
  EXPECT_NE(log.find("Attached file left out of packet: ../secret.txt"), std::string::npos);
  EXPECT_NE(log.find("Attached file left out of packet: missing.txt"), std::string::npos);
}

TEST_F(BlueWaveWriterTest, ListNamesTheChosenBulletins) {
  t.dir.Write("NEWS.TXT", "news");
  AddArea("ONE", kPublic, {});
  Load();
  door.config.Welcome = "";
  // Latest names news.txt, but the file on disk is NEWS.TXT; the list and the .inf carry the name
  // found on disk.
  door.config.Latest = t.dir / "news.txt";
  door.config.Logoff = "GOODBYE";
  // NEWFILES is a bare name, and the list expects it in the work directory.
  door.config.Files = "NEWFILES";
  door.user.includeWelcome = true;  // but no Welcome file is configured
  door.user.includeLatest = true;
  door.user.includeNewFiles = true;
  Pack();
  EXPECT_EQ(Work("bluelist"), "BRIMTEST.inf\nBRIMTEST.fti\nBRIMTEST.mix\nBRIMTEST.dat\n" +
                                  (t.dir / "NEWS.TXT") + "\n" + (t.dir / "work/NEWFILES") + "\n");
  const std::string inf = Work("BRIMTEST.inf");
  // Reader file slots are 13 bytes from offset 1; slot 1 stays empty because no Welcome file is
  // configured.
  EXPECT_EQ(BwText(inf, 1, 13), "");
  EXPECT_EQ(BwText(inf, 14, 13), "NEWS.TXT");  // the name the archive keeps
  EXPECT_EQ(BwText(inf, 27, 13), "");
  EXPECT_EQ(BwText(inf, 40, 13), "NEWFILES");
}

TEST_F(BlueWaveWriterTest, EverySelectedAreaTheCallerMayUseHasAnIndexRecord) {
  AddArea("NEWS", kPublic, {Msg{}, Msg{}});
  AddArea("QUIET", kPublic, {});
  AddArea("STAFF", kPublic, {Msg{}});
  AddArea("SPARE", kPublic, {Msg{}});
  areas[2].access = "Sysop";
  Load();
  // Selected area numbers go into user.areas, with zeros for unused slots.
  door.user.areas.fill(0);
  door.user.areas[0] = 2;
  door.user.areas[1] = 3;  // forbidden, yet in the selection
  door.user.areas[2] = 1;
  door.download.ValidBases = {0, 1, 0, 0, 0};  // as the new mail summary marks them
  using Records = std::vector<std::tuple<std::string, uint16_t, uint32_t>>;
  auto records = [&] {
    Records got;
    for (const BwMix& m : Mix()) got.emplace_back(m.area, m.total, m.ftiOffset);
    return got;
  };
  Pack();
  // Area 1 has two headers from offset 0. Area 2 is selected but empty, so its record points at 2
  // * 186, the end of the headers. Forbidden area 3 gets no record.
  EXPECT_EQ(records(), (Records{{"1", 2, 0}, {"2", 0, 2 * 186}}));
  // A download of one area, selected or not, keeps the selection too; the
  // records come in area order, as readers match them to the .inf list.
  Pack(false, 4);
  // Only area 4 is packed, with its header at 0; the selected areas keep empty records that point
  // at 186, just after it.
  EXPECT_EQ(records(), (Records{{"1", 0, 186}, {"2", 0, 186}, {"4", 1, 0}}));
}

TEST_F(BlueWaveWriterTest, ControlFileListsEveryArea) {
  AddArea("LOCAL", kPrivate | kPublic, {Msg{}});
  AddArea("NETMAIL", kPrivate | kNetmail | kAliases, {});
  AddArea("UUCP", kNetmail | kAnyName, {});
  AddDivision();
  AddArea("ECHO", kPublic | kEchomail | 0x2000, {});
  AddArea("UUCP", kPublic | kEchomail, {});
  areas[5].description = std::string(60, 'd');
  Load();
  // Every area is listed; only the selected ones are marked so.
  door.user.areas.fill(0);
  door.user.areas[0] = 5;
  door.user.areas[1] = 2;
  door.config.UUCPBASE = "UUCP";
  door.config.MainZone = 1;
  door.config.mainnet = 234;
  door.config.mainnode = 5;
  door.config.bluefreqs = 0;
  door.config.netcrash = true;
  door.params.sysopName = "Sy Sop";
  door.params.systemName = "Brim Test BBS";
  Pack();

  const std::string inf = Work("BRIMTEST.inf");
  // A 1230-byte header plus 80 bytes for each of the five areas. The division has no record, so
  // the numbering skips 4.
  ASSERT_EQ(inf.size(), 1230u + 5 * 80);
  EXPECT_EQ(inf[0], 3);
  EXPECT_EQ(BwText(inf, 76, 43), "Joe Caller");  // from the last-user record
  EXPECT_EQ(U16At(inf, 184), 1);
  EXPECT_EQ(U16At(inf, 186), 234);
  EXPECT_EQ(U16At(inf, 188), 5);
  EXPECT_EQ(BwText(inf, 192, 41), "Sy Sop");
  EXPECT_EQ(U16At(inf, 233), 0x0003);
  EXPECT_EQ(BwText(inf, 235, 65), "Brim Test BBS");
  EXPECT_EQ(inf[300], 0);
  EXPECT_EQ(U16At(inf, 969), 0x0002);
  EXPECT_EQ(BwText(inf, 987, 9), "BRIMTEST");

  // Only the netmail area tagged UUCP, matching UUCPBASE, gets network 1; the echomail area with
  // the same tag gets 0.
  const std::vector<BwInfArea> got = ReadInfAreas(inf);
  ASSERT_EQ(got.size(), 5u);
  const std::vector<std::tuple<std::string, std::string, uint16_t, uint8_t>> want = {
      {"1", "LOCAL", 0x0020, 0},
      {"2", "NETMAIL", 0x0033, 0},
      {"3", "UUCP", 0x0074, 1},
      {"5", "ECHO", 0x0869, 0},
      {"6", "UUCP", 0x0068, 0},
  };
  for (size_t i = 0; i < want.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(got[i].number, std::get<0>(want[i]));
    EXPECT_EQ(got[i].tag, std::get<1>(want[i]));
    EXPECT_EQ(got[i].flags, std::get<2>(want[i]));
    EXPECT_EQ(got[i].network, std::get<3>(want[i]));
  }
  EXPECT_EQ(got[0].title, "LOCAL");
  // A 60-character description keeps 45.
  EXPECT_EQ(got[4].title, std::string(45, 'd'));
  EXPECT_TRUE(Headers().empty());  // no area was selected
}

TEST_F(BlueWaveWriterTest, TheSysopMayUseEveryNameAndPrivateMail) {
  AddArea("PLAIN", kPublic, {});
  Load();
  door.caller.securityLevel = door.config.SysSec;
  Pack();
  const std::vector<BwInfArea> got = ReadInfAreas(Work("BRIMTEST.inf"));
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].flags, 0x0827);
}

TEST_F(BlueWaveWriterTest, OneAreaByNumberNeedsAccessAndIsClosedAfterwards) {
  AddArea("ONE", kPublic, {Msg{}});
  AddArea("STAFF", kPublic, {Msg{}});
  areas[1].access = "Sysop";
  Load();
  // Area 2 needs Sysop access, so packing it alone packs nothing and leaves its pointer where it
  // was.
  Pack(false, 2);
  EXPECT_TRUE(Headers().empty());
  EXPECT_EQ(LastRead(2), 0u);
  Pack(false, 1);
  EXPECT_EQ(Headers().size(), 1u);
  EXPECT_EQ(LastRead(1), 1u);
  // The area opened for packing is closed again, which leaves no current base.
  EXPECT_EQ(door.open.currentBase, nullptr);
}

TEST_F(BlueWaveWriterTest, WithoutSetLastReadNoPointerMoves) {
  AddArea("ONE", kPublic, {Msg{}, Msg{}});
  Load();
  door.config.setlastread = false;
  Pack();
  EXPECT_EQ(Headers().size(), 2u);
  EXPECT_EQ(LastRead(1), 0u);
  // walk.moved stays empty, and the pointer stays at 0.
  EXPECT_TRUE(bw->walk.moved.empty());
}

TEST_F(BlueWaveWriterTest, TheTraceFollowsTheWork) {
  AddArea("ONE", kPublic, {Msg{}});
  AddArea("TWO", kPublic, {Msg{}});
  Load();
  door.config.Debug = true;
  OpenDebugTrace(door);
  Pack();
  // Each area adds three lines, in this order: opening, packing, then its MIX record.
  EXPECT_EQ(Work("debug.txt"),
            "Creating dat,mix and inf files\r\nDoing INF file for all areas\r\n"
            "opening base 1\r\nPacking #1 area\r\nCreating MIX file for area # 1\r\n"
            "opening base 2\r\nPacking #2 area\r\nCreating MIX file for area # 2\r\n");
}

TEST_F(BlueWaveWriterTest, FilesThatCannotBeCreatedAreOnlyTraced) {
  AddArea("ONE", kPublic, {Msg{}});
  Load();
  // A directory in place of each packet file makes every create fail; the writer only traces it
  // and moves no pointer.
  for (const char* ext : {"dat", "mix", "fti", "inf"}) t.dir.MakeDir(std::string("work/BRIMTEST.") + ext);
  door.config.Debug = true;
  OpenDebugTrace(door);
  Pack();
  const std::string traced =
      "Creating dat,mix and inf files\r\ncould not create datafile\r\ncould not make mixfile\r\n"
      "could not make headerfile\r\ncould not make inffile\r\n";
  EXPECT_EQ(Work("debug.txt").substr(0, traced.size()), traced);
  EXPECT_EQ(LastRead(1), 0u);
}

// Area one is packed whole; then the disk refuses the next write.
TEST_F(BlueWaveWriterTest, OnlyWhatIsOnDiskMovesAPointer) {
  struct Case {
    const char* name;
    SharedFile BlueWavePacket::*jammed;
    size_t headers;
  };
  const std::vector<Case> cases = {
      {"text", &BlueWavePacket::dat, 2},
      {"header", &BlueWavePacket::fti, 2},
      {"index", &BlueWavePacket::mix, 3},  // written, but the reader could not find it
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Msg one{.text = "x"};
    areas.clear();
    const std::string tag = c.name;  // fresh bases, lastread files too
    AddArea(tag + "1", kPublic, {one, one});
    AddArea(tag + "2", kPublic, {one});
    AddArea(tag + "3", kPublic, {one});
    Load();
    // The steps of Pack are run by hand, so a file can be jammed after area 1 is done.
    Start();
    bw->walk.examined = 0;
    ASSERT_TRUE(OpenArea(door.store, door.debug, door.areas, 1, door.open));
    PackBlueWaveArea(Builder(), *bw, 1);
    AdvanceLastRead(Caller(), door.config.setlastread, bw->walk);
    // Jams the case's file through the member pointer, so writes to it for areas 2 and 3 fail.
    Jam((*bw).*(c.jammed));
    for (int n : {2, 3}) {
      ASSERT_TRUE(OpenArea(door.store, door.debug, door.areas, n, door.open));
      PackBlueWaveArea(Builder(), *bw, n);
      AdvanceLastRead(Caller(), door.config.setlastread, bw->walk);
    }
    CloseBlueWaveFiles(door.store, *bw);

    // Jamming .dat or .fti keeps only area 1's two headers. Jamming .mix lets area 2's header
    // through, but area 2's index record is lost.
    EXPECT_EQ(Headers().size(), c.headers);
    // Each text is one x plus its extra byte, so each header accounts for 2 bytes of .dat.
    EXPECT_EQ(Work("BRIMTEST.dat").size(), c.headers * 2);
    ASSERT_EQ(Mix().size(), 1u);
    EXPECT_EQ(Mix()[0].total, 2);
    // Only area 1's pointer moves, and in every case .mix keeps only its record.
    EXPECT_EQ(LastRead(1), 2u);
    EXPECT_EQ(LastRead(2), 0u);
    EXPECT_EQ(LastRead(3), 0u);
    EXPECT_EQ(bw->walk.moved.size(), 1u);
  }
}

// Texts and headers reach the disk 64 KB at a time: when a later piece of
// the same area fails, what went before stays packed and counted, and the
// lastread pointer stops at the last whole message on disk.
TEST_F(BlueWaveWriterTest, AFailedWriteAfterALargePieceKeepsWhatReachedTheDisk) {
  // 256 bytes of ".dat" a message: the first piece holds messages 1 to 256.
  AddArea("ONE", kPublic, std::vector<Msg>(300, Msg{.text = std::string(255, 'y')}));
  Load();
  // The disk ends within the next piece, or right after the first.
  for (const uint32_t fitting : {270u, 256u}) {
    SCOPED_TRACE(fitting);
    Start();
    bw->walk.examined = 0;
    ASSERT_TRUE(OpenArea(door.store, door.debug, door.areas, 1, door.open));
    // Resets area 1's pointer to 0, so the second pass packs from the first message again.
    StoreAreaLastRead(door.open, door.lastUser, 0);
    // For 270 the limit is 69220 bytes. The first 64 KB piece, 256 messages, fits, and the next
    // piece would pass the limit; .dat still ends at 69120, 270 whole messages, and the pointer
    // stops there. For 256 the limit of 65636 admits only the first piece.
    WithFileSizeLimit(fitting * 256 + 100, [&] { PackBlueWaveArea(Builder(), *bw, 1); });
    AdvanceLastRead(Caller(), door.config.setlastread, bw->walk);
    CloseBlueWaveFiles(door.store, *bw);

    EXPECT_EQ(Work("BRIMTEST.dat").size(), fitting * 256);
    const std::vector<BwFti> headers = Headers();
    ASSERT_EQ(headers.size(), fitting);
    EXPECT_EQ(Text(headers.back()), std::string(255, 'y'));
    ASSERT_EQ(Mix().size(), 1u);
    EXPECT_EQ(Mix()[0].total, fitting);
    EXPECT_EQ(LastRead(1), fitting);
  }
}

TEST_F(BlueWaveWriterTest, APacketWithoutItsControlFileMovesNoPointer) {
  AddArea("ONE", kPublic, {Msg{}});
  Load();
  door.params.rootName = "BRIMTEST";
  bw = std::make_unique<BlueWavePacket>();
  CreateBlueWaveFiles(Builder(), *bw);
  // The .inf is jammed before the control file is written, so packing writes no headers and moves
  // no pointer.
  Jam(bw->inf);
  WriteBlueWaveControl(Builder(), *bw);
  PackBlueWave(Builder(), *bw, true, 1);
  CloseBlueWaveFiles(door.store, *bw);
  EXPECT_TRUE(Headers().empty());
  EXPECT_EQ(LastRead(1), 0u);
}

}  // namespace
}  // namespace brim::test
