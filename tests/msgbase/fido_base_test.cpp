/*
 * Drives FidoBase over a directory of numbered message files. The tests cover turning file names
 * into message numbers, reading the 190-byte header and the text after it, writing new messages
 * with their control lines, deleting, searching for mail, and keeping last-read numbers. MsgFile
 * builds a file byte by byte at the header offsets, so each read is checked against known bytes.
 * The fixture gives every test an empty "area" directory, opens a base on it and reads files back
 * from disk. A new message goes through BeginNewMessage, setters and appends, then CommitMessage.
 * A read goes through SeekFrom or SeekNext, then ReadHeader, then the text calls.
 */
#include "msgbase/fido_base.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "sample_bbs/sample_bbs.h"
#include "support/faulty_file_system.h"
#include "support/le_fields.h"
#include "support/test_door.h"

namespace brim {
namespace {

using std::string_literals::operator""s;

// A message file written by hand from the header layout: 190 bytes, then
// the text.
struct MsgFile {
  // Starts as 190 NUL bytes, so every field is empty or zero until set. The offsets used are: 0
  // from, 36 to, 72 subject, 144 date text, 166 to 175 nodes, cost and nets, 176 and 180 four-byte
  // stamps, 184 reply-to, 186 attribute and 188 next reply.
  std::string bytes = std::string(190, '\0');
  // Overwrites s.size() bytes in place, so the header stays 190 bytes unless a field runs past the
  // end.
  MsgFile& At(size_t offset, std::string_view s) {
    bytes.replace(offset, s.size(), s);
    return *this;
  }
  // Writes v as two bytes with the low byte first; the attribute tests rely on this, where 0x0004
  // lands as byte 0x04 at 186.
  MsgFile& U16(size_t offset, uint16_t v) {
    test::PutLe(bytes, offset, v, 2);
    return *this;
  }
  // Appends text after the header; tests add a closing NUL only where they want the text
  // terminated.
  MsgFile& Text(std::string_view t) {
    bytes += t;
    return *this;
  }
};

class FidoBaseTest : public ::testing::Test {
 protected:
  FidoBaseTest() { t.dir.MakeDir("area"); }

  // Returns the base even when OpenBase fails, so the EXPECT records the failure and the test's
  // later steps still run.
  std::unique_ptr<FidoBase> Open() {
    auto base = std::make_unique<FidoBase>(t.door.store);
    base->SetBasePath(t.dir / "area");
    EXPECT_EQ(base->OpenBase(), Error{});
    return base;
  }
  void Put(std::string_view name, std::string_view bytes) { t.dir.Write("area/" + std::string(name), bytes); }
  std::string Get(std::string_view name) { return t.dir.Read("area/" + std::string(name)); }
  bool Has(std::string_view name) { return t.dir.Exists("area/" + std::string(name)); }
  std::vector<std::string> Names() {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(t.dir / "area"))
      names.push_back(e.path().filename().string());
    // Sorted so that comparisons do not depend on the order the directory iterator yields names.
    std::sort(names.begin(), names.end());
    return names;
  }

  // Writes one plain message and returns the commit's result.
  Error Post(FidoBase& base, std::string_view text) {
    base.BeginNewMessage();
    // The fields are fixed, so tests that use Post vary only the text.
    sample::FillNewMessage(base, {.from = "Joe Caller", .to = "All", .subject = "Test", .date = "03-05-00",
                                  .time = "08:15", .text = std::string(text)});
    return base.CommitMessage();
  }

  std::vector<std::string> VisibleLines(FidoBase& base, uint16_t width = 79) {
    std::vector<std::string> lines;
    base.RewindText();
    // The guard turns a reader that never reports its end into a short list instead of a hung
    // test.
    for (int guard = 0; guard < 10000 && !base.TextEnded(); ++guard)
      lines.push_back(base.ReadVisibleLine(width));
    return lines;
  }

  test::TestDoor t;
};

TEST_F(FidoBaseTest, NumbersComeFromMessageFileNamesOnly) {
  // Only 1.MSG and 5.MSG count. README.TXT lacks the extension, 32000 is past 31999, 0 and 05
  // start with a zero, ABC is not a number, and 7.tmp.MSG has an extra dot.
  for (const char* name : {"1.MSG", "5.MSG", "README.TXT", "32000.MSG", "0.MSG", "ABC.MSG", "05.MSG",
                           "7.tmp.MSG"})
    Put(name, MsgFile().bytes);
  t.dir.MakeDir("area/9.MSG");  // a directory is no message
  auto base = Open();
  EXPECT_EQ(base->MessageCount(), 2);
  EXPECT_EQ(base->HighestNumber(), 5);
  // SeekFrom lands on the first message at or after the number it is given, so 2 lands on 5.
  base->SeekFrom(2);
  ASSERT_TRUE(base->AtMessage());
  EXPECT_EQ(base->MessageNumber(), 5);
  base->SeekNext();
  EXPECT_FALSE(base->AtMessage());
  base->SeekFrom(1);
  EXPECT_EQ(base->MessageNumber(), 1);
  // Going back from the first message leaves no current message rather than wrapping around.
  base->SeekPrevious();
  EXPECT_FALSE(base->AtMessage());
  // A number below the first lands on message 1; a number past the highest finds nothing.
  base->SeekFrom(-100000);
  EXPECT_EQ(base->MessageNumber(), 1);
  base->SeekFrom(70000);
  EXPECT_FALSE(base->AtMessage());
  EXPECT_EQ(base->LastMessageNumber(), 5);
}

TEST_F(FidoBaseTest, AnyLetterCaseOfTheNameIsFound) {
  Put("3.msg", MsgFile().At(0, "lower").bytes);
  Put("4.MSG", MsgFile().At(0, "upper").bytes);
  Put("5.Msg", MsgFile().At(0, "mixed").bytes);
  auto base = Open();
  EXPECT_EQ(base->MessageCount(), 3);
  const char* from[] = {"lower", "upper", "mixed"};
  int i = 0;
  // Messages are visited in number order, 3, 4, 5, which matches the order of the expected names.
  for (base->SeekFrom(1); base->AtMessage(); base->SeekNext(), ++i) {
    base->ReadHeader();
    EXPECT_EQ(base->LastError(), Error{});
    EXPECT_FALSE(base->TestDeleted());
    EXPECT_EQ(base->FromName(), from[i]);
  }
  EXPECT_EQ(i, 3);
}

TEST_F(FidoBaseTest, EmptyAndMissingBases) {
  FidoBase missing(t.door.store);
  missing.SetBasePath(t.dir / "nowhere/deeper");
  EXPECT_FALSE(missing.BaseExists());
  // With the directory missing, OpenBase fails; CreateBase then makes both missing levels of the
  // path.
  EXPECT_EQ(missing.OpenBase(), fidoerr::kNoDirectory);
  EXPECT_EQ(missing.CreateBase(100, 30), Error{});
  EXPECT_TRUE(missing.BaseExists());
  EXPECT_EQ(missing.OpenBase(), Error{});
  EXPECT_EQ(missing.MessageCount(), 0);
  EXPECT_EQ(missing.HighestNumber(), 0);
  EXPECT_EQ(missing.LastMessageNumber(), 0);
  missing.SeekFrom(1);
  EXPECT_FALSE(missing.AtMessage());
  missing.SeekPrevious();  // from no message to no message, never below
  EXPECT_FALSE(missing.AtMessage());

  t.dir.Write("file", "x");
  FidoBase onFile(t.door.store);
  // The path runs through a regular file, so no directory can be made there.
  onFile.SetBasePath(t.dir / "file/sub");
  EXPECT_EQ(onFile.CreateBase(0, 0), fidoerr::kCreateFailed);
}

TEST_F(FidoBaseTest, ReadsTheHeaderAndTextOfAHandWrittenMessage) {
  Put("12.MSG", MsgFile()
                    .At(0, std::string(36, 'A'))  // no NUL: 35 characters count
                    .At(36, "SYSOP\0"s)
                    .At(72, std::string(71, 's') + '\0')
                    .At(144, "01 Jan 99  12:34:56\0"s)
                    .U16(166, 100)  // destination node
                    .U16(168, 5)    // origin node
                    .U16(170, 7)    // cost
                    .U16(172, 100)  // origin net
                    .U16(174, 250)  // destination net
                    .U16(184, 11)
                    .U16(186, 0x0104)  // Received, Local
                    .U16(188, 15)
                    .Text("Hello\r\x01INTL 2:250/100 1:100/5\rMiddle\r\x01" "FMPT 3\rEnd\0"
                          "after the end\r\x01TOPT 9\r"s)
                    .bytes);
  // The text holds an INTL line and an FMPT line before the NUL, and a TOPT line after it.
  auto base = Open();
  base->SeekFrom(1);
  base->ReadHeader();
  EXPECT_EQ(base->LastError(), Error{});
  EXPECT_EQ(base->MessageNumber(), 12);
  EXPECT_EQ(base->FromName(), std::string(35, 'A'));
  EXPECT_EQ(base->ToName(), "SYSOP");
  EXPECT_EQ(base->Subject(), std::string(71, 's'));
  // The date text comes back as month-day-year, and the seconds are dropped from the time.
  EXPECT_EQ(base->DateText(), "01-01-99");
  EXPECT_EQ(base->TimeText(), "12:34");
  EXPECT_EQ(base->Cost(), 7);
  EXPECT_EQ(base->ReplyTo(), 11);
  EXPECT_EQ(base->NextReply(), 15);
  EXPECT_TRUE(base->TestReceived());
  EXPECT_TRUE(base->TestLocal());
  EXPECT_FALSE(base->TestPrivate());
  EXPECT_FALSE(base->TestCrash());
  EXPECT_TRUE(base->TestEchoPending());
  NetAddress orig, dest;
  base->OrigAddress(orig);
  base->DestAddress(dest);
  // Zones 2 and 1 come from INTL and point 3 from FMPT. The destination point stays 0 because TOPT
  // 9 lies past the NUL.
  EXPECT_EQ(dest, (NetAddress{2, 250, 100, 0}));
  EXPECT_EQ(orig, (NetAddress{1, 100, 5, 3}));
  // Lines starting with 0x01 are hidden and the text ends at the NUL, which leaves three lines.
  EXPECT_EQ(VisibleLines(*base), (std::vector<std::string>{"Hello", "Middle", "End"}));
}

TEST_F(FidoBaseTest, ZonesDefaultWithoutAnIntlLine) {
  Put("1.MSG", MsgFile().U16(174, 250).U16(166, 100).Text("Hi\r").bytes);
  auto base = Open();
  // Set before ReadHeader so that the header read can fill in the zone that no INTL line gives.
  base->SetDefaultZone(3);
  base->SeekFrom(1);
  base->ReadHeader();
  NetAddress dest;
  base->DestAddress(dest);
  EXPECT_EQ(dest, (NetAddress{3, 250, 100, 0}));
}

TEST_F(FidoBaseTest, LinesWrapAcrossTheReaderWindow) {
  // 600 bytes without a blank, then words, line feeds and soft returns.
  std::string text = std::string(600, 'x') + "\r\n" + "one two\x8D three\r" + "tail";
  Put("1.MSG", MsgFile().Text(text).bytes);
  auto base = Open();
  base->SeekFrom(1);
  base->ReadHeader();
  std::vector<std::string> lines;
  while (!base->TextEnded()) lines.push_back(base->ReadLine(254));
  ASSERT_EQ(lines.size(), 5u);
  EXPECT_EQ(lines[0], std::string(254, 'x'));
  EXPECT_EQ(lines[1], std::string(254, 'x'));
  EXPECT_EQ(lines[2], std::string(92, 'x'));
  EXPECT_EQ(lines[3], "one two three");
  EXPECT_EQ(lines[4], "tail");

  // A wider request still gives lines of at most 254 bytes.
  base->RewindText();
  EXPECT_EQ(base->ReadLine(1000).size(), 254u);
  // The line was cut before its end, so it is marked as wrapped.
  EXPECT_TRUE(base->LastLineWrapped());
}

TEST_F(FidoBaseTest, DamagedFilesReadShortAndAreNeverWritten) {
  const std::string shortFile = MsgFile().At(0, "Half a header").bytes.substr(0, 100);
  // Three damaged files: one empty, one ending mid-header at 100 bytes, and one whose date matches
  // no form and whose text has no NUL.
  Put("1.MSG", "");
  Put("2.MSG", shortFile);
  Put("3.MSG", MsgFile().At(144, "garbage \xff\xfe date field").Text("no NUL at the end").bytes);
  auto base = Open();

  base->SeekFrom(1);
  base->ReadHeader();
  // An empty file yields an empty header, not an error.
  EXPECT_EQ(base->LastError(), Error{});
  EXPECT_EQ(base->ReadLine(79), "");
  EXPECT_TRUE(base->TextEnded());
  base->MarkReceived(true);
  base->RewriteHeader();

  base->SeekNext();
  base->ReadHeader();
  // Fields lying wholly inside the first 100 bytes are still read.
  EXPECT_EQ(base->FromName(), "Half a header");
  EXPECT_EQ(base->ReadLine(79), "");
  EXPECT_TRUE(base->TextEnded());
  base->MarkReceived(true);
  base->SetSubject("rewritten");
  base->RewriteHeader();

  base->SeekNext();
  base->ReadHeader();
  // These are the same texts that ReadDateField gives for a field matching no form.
  EXPECT_EQ(base->DateText(), "09-06-89");
  EXPECT_EQ(base->TimeText(), "19:76");
  // With no NUL, the text ends where the file ends.
  EXPECT_EQ(base->ReadLine(79), "no NUL at the end");
  EXPECT_TRUE(base->TextEnded());

  base->Destroy();
  // Neither the empty file nor the short file was changed by the rewrites above.
  EXPECT_EQ(Get("1.MSG"), "");
  EXPECT_EQ(Get("2.MSG"), shortFile);
}

TEST_F(FidoBaseTest, MissingMessageReadsEmpty) {
  Put("1.MSG", MsgFile().Text("x\r").bytes);
  auto base = Open();
  std::filesystem::remove(t.dir / "area/1.MSG");  // gone since the rescan
  base->SeekFrom(1);
  // The number is still listed from the scan, but its missing file reads as deleted.
  EXPECT_TRUE(base->TestDeleted());
  base->ReadHeader();
  EXPECT_EQ(base->LastError(), fidoerr::kNoMessage);
  EXPECT_EQ(base->ReadLine(79), "");
  EXPECT_TRUE(base->TextEnded());
  // Marking must not recreate the file, under either letter case.
  base->MarkReceived(true);
  EXPECT_FALSE(Has("1.MSG"));
  EXPECT_FALSE(Has("1.msg"));
}

TEST_F(FidoBaseTest, MarkingReceivedRewritesOnlyTheAttributeByte) {
  MsgFile file = MsgFile().At(0, "From").U16(186, 0x0101).Text("Body\r");
  Put("4.MSG", file.bytes);
  auto base = Open();
  base->SeekFrom(4);
  base->ReadHeader();
  base->MarkReceived(true);
  base->MarkFileRequest(true);
  base->MarkPrivate(false);
  base->RewriteHeader();
  // Private (0x0001) is cleared, and Received (0x0004) and FileRequest (0x0800) are set:
  // 0x0101-0x0001+0x0004+0x0800=0x0904. Every other byte must be unchanged.
  EXPECT_EQ(Get("4.MSG"), file.U16(186, 0x0904).bytes);
  EXPECT_TRUE(base->TestReceived());
  EXPECT_TRUE(base->TestFileRequest());
}

TEST_F(FidoBaseTest, CommitWritesEveryFieldAtItsOffset) {
  auto base = Open();
  base->BeginNewMessage();
  base->MarkLocal(true);
  base->SetMailKind(1);
  base->SetReplyTo(70003);  // the low 16 bits
  base->SetOrigAddress({1, 100, 5, 0});
  base->SetDestAddress({2, 250, 100, 7});
  base->MarkPrivate(true);
  base->SetFromName("Joe Caller");
  // The 40-letter name is stored cut to 35, which leaves the field's last byte, 71, as NUL.
  base->SetToName(std::string(40, 'T'));
  base->SetSubject("Hello");
  base->SetDateText("03-05-00");
  base->SetTimeText("08:15:45");  // seconds are not taken
  // AppendLine ends its line with a CR and AppendText does not, so AppendChar adds the CR by hand;
  // the commit then closes the text with a NUL.
  base->AppendLine("Line one");
  base->AppendText("Line two");
  base->AppendChar(0x0D);
  ASSERT_EQ(base->CommitMessage(), Error{});
  // An empty base numbers its first message 2 and writes it under a lower-case name.
  EXPECT_EQ(base->MessageNumber(), 2);
  EXPECT_EQ(Names(), (std::vector<std::string>{"2.msg"}));

  // Kind 1 gets no control lines, so the text starts right after the header even though the
  // destination has point 7.
  std::string want = MsgFile()
                         .At(0, "Joe Caller")
                         .At(36, std::string(35, 'T'))
                         .At(72, "Hello")
                         .At(144, "05 Mar 00  08:15:00")
                         .U16(166, 100)
                         .U16(168, 5)
                         .U16(172, 100)
                         .U16(174, 250)
                         .At(176, "\xE0\x41\x65\x28")  // 2000-03-05 08:15:00
                         .At(180, "\x00\x60\x65\x28"s)  // the clock: 2000-03-05 12:00:00
                         .U16(184, 70003 & 0xFFFF)
                         .U16(186, 0x0101)
                         .Text("Line one\rLine two\r\0"s)
                         .bytes;
  EXPECT_EQ(Get("2.msg"), want);
}

// Tossers keep their high-water mark in 1.msg and never export it: a new
// message takes the number after the highest, and 2 at least.
TEST_F(FidoBaseTest, NewMessagesAreNumberedFromTwo) {
  struct Case {
    std::vector<std::string> existing;
    std::string added;
  };
  // Each case starts from an area holding only the listed files; 1.msg alone still leads to 2.
  const Case cases[] = {
      {{}, "2.msg"},
      {{"1.MSG"}, "2.msg"},
      {{"2.msg"}, "3.msg"},
      {{"1.msg", "9.MSG"}, "10.msg"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.added);
    std::filesystem::remove_all(t.dir / "area");
    t.dir.MakeDir("area");
    for (const std::string& name : c.existing) Put(name, MsgFile().bytes);
    auto base = Open();
    ASSERT_EQ(Post(*base, "new\r"), Error{});
    // stoi reads the leading digits of the expected name, so it also gives the expected number.
    EXPECT_EQ(base->MessageNumber(), std::stoi(c.added));
    EXPECT_TRUE(Has(c.added));
    EXPECT_EQ(Names().size(), c.existing.size() + 1);
  }
}

TEST_F(FidoBaseTest, NetmailGetsItsControlLinesOnce) {
  const NetAddress dest{2, 250, 100, 7}, orig{1, 100, 5, 0}, origPoint{1, 100, 5, 3};
  struct Case {
    int kind;
    bool destFirst;
    NetAddress orig;
    std::string head;
  };
  // For kind 2, TOPT comes when the destination has a point and FMPT when the origin does, each
  // once, in the order the addresses were set, then INTL. Kinds 1 and 0 get none.
  const Case cases[] = {
      {2, true, orig, "\x01TOPT 7\r\x01INTL 2:250/100 1:100/5\r"},
      {2, false, orig, "\x01TOPT 7\r\x01INTL 2:250/100 1:100/5\r"},
      {2, true, origPoint, "\x01TOPT 7\r\x01" "FMPT 3\r\x01INTL 2:250/100 1:100/5\r"},
      {2, false, origPoint, "\x01" "FMPT 3\r\x01TOPT 7\r\x01INTL 2:250/100 1:100/5\r"},
      {1, true, origPoint, ""},
      {0, false, origPoint, ""},
  };
  // One base serves all the cases; each commit takes the next number, so the file is found through
  // MessageNumber.
  auto base = Open();
  for (const Case& c : cases) {
    base->BeginNewMessage();
    base->SetMailKind(c.kind);
    if (c.destFirst) {
      base->SetDestAddress(dest);
      base->SetOrigAddress(c.orig);
    } else {
      base->SetOrigAddress(c.orig);
      base->SetDestAddress(dest);
    }
    base->AppendLine("Body");
    ASSERT_EQ(base->CommitMessage(), Error{});
    std::string file = Get(std::to_string(base->MessageNumber()) + ".msg");
    EXPECT_EQ(file.substr(190), c.head + "Body\r" + '\0') << c.kind << c.destFirst;

    // ReadHeader reads back the message just committed. Addresses are compared only for kind 2,
    // whose lines carry the zones and points.
    base->ReadHeader();
    NetAddress readDest, readOrig;
    base->DestAddress(readDest);
    base->OrigAddress(readOrig);
    if (c.kind == 2) {
      EXPECT_EQ(readDest, dest);
      EXPECT_EQ(readOrig, c.orig);
    }
    // Control lines stay hidden, which leaves Body and one empty line.
    EXPECT_EQ(VisibleLines(*base), (std::vector<std::string>{"Body", ""}));
  }
}

TEST_F(FidoBaseTest, ControlLineAfterTextStartsOnALineOfItsOwn) {
  auto base = Open();
  base->BeginNewMessage();
  base->SetMailKind(2);
  base->AppendText("Text without a return");
  // The destination is set after text with no CR at its end, so the commit must put a CR before
  // TOPT. No origin was set, and no INTL line appears.
  base->SetDestAddress({2, 250, 100, 7});
  ASSERT_EQ(base->CommitMessage(), Error{});
  EXPECT_EQ(Get("2.msg").substr(190), "Text without a return\r\x01TOPT 7\r\0"s);
}

TEST_F(FidoBaseTest, HeaderWrittenAfterALongTextLandsInPlace) {
  auto base = Open();
  base->BeginNewMessage();
  // The text spans several windows, so the subject and attribute set afterwards must still be
  // written back near the front of the file.
  const std::string text(9000, 'x');
  base->AppendText(text);
  base->SetSubject("Set last");
  base->MarkPrivate(true);
  ASSERT_EQ(base->CommitMessage(), Error{});
  std::string file = Get("2.msg");
  // That is 190 header bytes, the 9000-byte text and the closing NUL.
  ASSERT_EQ(file.size(), 190u + 9000u + 1u);
  EXPECT_EQ(file.substr(72, 9), "Set last\0"s);
  EXPECT_EQ(file[186], 0x01);
  EXPECT_EQ(file.substr(190, 9000), text);
}

TEST_F(FidoBaseTest, CommitTakesTheNextNumberAndNeverReplaces) {
  Put("1.MSG", MsgFile().Text("one\r").bytes);
  auto base = Open();
  // Another process writes message 2 after our rescan, in either letter case.
  Put("2.MSG", MsgFile().Text("theirs\r").bytes);
  Put("3.msg", MsgFile().Text("theirs too\r").bytes);
  ASSERT_EQ(Post(*base, "mine\r"), Error{});
  // The commit skips 2 and 3, though they appeared after the scan, and takes 4 without replacing
  // either file.
  EXPECT_EQ(base->MessageNumber(), 4);
  EXPECT_EQ(Get("2.MSG"), MsgFile().Text("theirs\r").bytes);
  EXPECT_EQ(Get("3.msg"), MsgFile().Text("theirs too\r").bytes);
  EXPECT_EQ(Names(), (std::vector<std::string>{"1.MSG", "2.MSG", "3.msg", "4.msg"}));
  // The count now includes the two files the other process wrote.
  EXPECT_EQ(base->MessageCount(), 4);
  base->ReadHeader();
  EXPECT_EQ(base->ReadLine(79), "mine");
}

TEST_F(FidoBaseTest, NoNumberBeyondTheHighest) {
  Put("31999.MSG", MsgFile().bytes);
  auto base = Open();
  // 31999 is the highest number a name may carry, so no number is left and no file is made.
  EXPECT_EQ(Post(*base, "too many\r"), fidoerr::kNoNumberLeft);
  EXPECT_EQ(Names(), (std::vector<std::string>{"31999.MSG"}));
  EXPECT_EQ(base->MessageCount(), 1);

  // The gap below is not used either: numbers only grow.
  Put("31999.MSG", MsgFile().bytes);
  std::filesystem::remove(t.dir / "area/31999.MSG");
  Put("31998.MSG", MsgFile().bytes);
  auto again = Open();
  // A fresh scan sees 31998 as the highest, so the next number is 31999 even though lower numbers
  // are free.
  EXPECT_EQ(Post(*again, "last one\r"), Error{});
  EXPECT_EQ(again->MessageNumber(), 31999);
}

TEST_F(FidoBaseTest, FailedBeginStoresNothingAndSaysSo) {
  auto base = Open();
  // The directory is gone before BeginNewMessage, so it fails, and the later setters and appends
  // have nowhere to go.
  std::filesystem::remove_all(t.dir / "area");
  base->BeginNewMessage();
  EXPECT_NE(base->LastError(), Error{});
  base->SetSubject("nowhere");
  base->AppendLine("text");
  EXPECT_NE(base->CommitMessage(), Error{});
  EXPECT_EQ(base->MessageCount(), 0);
  EXPECT_FALSE(base->AtMessage());
}

// A long text reaches the file a window at a time; a window that could not
// be written fails the commit even when the last one could, and no message
// file is left.
TEST(FidoCommit, FailsWhenAWindowOfTheTextCouldNotBeWritten) {
  test::FaultyStore fd;
  FidoBase base(fd.env);
  base.SetBasePath(fd.dir.path());
  ASSERT_EQ(base.OpenBase(), Error{});
  base.BeginNewMessage();
  // Restarts the write count for this message and makes one counted write fail while the others
  // succeed.
  fd.fs.writes = 0;
  fd.fs.failOnlyWrite = 1;
  base.AppendText(std::string(9000, 'x'));
  EXPECT_EQ(base.CommitMessage(), Error::File(platform::fserr::kDiskFull));
  // The failed commit leaves no message file behind.
  EXPECT_TRUE(std::filesystem::is_empty(fd.dir.path()));
}

TEST_F(FidoBaseTest, AbandonedNewMessagesLeaveNoFiles) {
  auto base = Open();
  base->BeginNewMessage();
  base->AppendLine("first draft");
  base->BeginNewMessage();  // drops the first draft
  base->AppendLine("second draft");
  // A draft already has its file on disk, and only one draft file exists at a time.
  EXPECT_EQ(Names().size(), 1u);
  base->Destroy();
  EXPECT_TRUE(Names().empty());

  auto other = Open();
  other->BeginNewMessage();
  other.reset();  // destruction drops the draft too
  EXPECT_TRUE(Names().empty());
}

TEST_F(FidoBaseTest, DeleteRemovesTheFileInAnyCase) {
  Put("1.MSG", MsgFile().bytes);
  Put("2.Msg", MsgFile().bytes);
  auto base = Open();
  base->SeekFrom(2);
  base->ReadHeader();
  // Deletion finds the file named 2.Msg, the count drops to 1, and message 1 is left alone.
  base->DeleteMessage();
  EXPECT_TRUE(base->TestDeleted());
  EXPECT_EQ(base->MessageCount(), 1);
  EXPECT_EQ(Names(), (std::vector<std::string>{"1.MSG"}));
  base->SeekFrom(1);
  EXPECT_FALSE(base->TestDeleted());
}

TEST_F(FidoBaseTest, FindsUnreceivedMailByNameOrAlias) {
  Put("1.MSG", MsgFile().At(36, "All").bytes);
  Put("2.MSG", MsgFile().At(36, "Joe Caller").bytes);
  Put("3.MSG", MsgFile().At(36, "JOE CALLER").U16(186, 0x0004).bytes);  // received
  Put("4.MSG", MsgFile().At(36, "jc").bytes);
  auto base = Open();
  std::vector<int32_t> found;
  // The name and the alias both match in any letter case. Received messages are skipped, and "All"
  // is not taken.
  for (base->FindAddressedFirst("joe caller", "JC"); base->AddressedFound(); base->FindAddressedNext())
    found.push_back(base->MessageNumber());
  EXPECT_EQ(found, (std::vector<int32_t>{2, 4}));
}

TEST_F(FidoBaseTest, LastReadKeepsSixteenBitsPerUser) {
  auto base = Open();
  // Two bytes per user at offset user*2, low byte first. User 7 sits at 14, and 70000 keeps its
  // low 16 bits: 70000-65536=4464.
  EXPECT_EQ(base->LastReadOf(7), 0);
  base->SetLastReadOf(7, 70000);
  EXPECT_EQ(Get("LastRead"), std::string(14, '\0') + "\x70\x11");  // 4464
  EXPECT_EQ(base->LastReadOf(7), 4464);
  base->SetLastReadOf(1, 1234);
  EXPECT_EQ(Get("LastRead"), "\0\0\xD2\x04"s + std::string(10, '\0') + "\x70\x11");
  // User 8 would start at 16, the file's end, so it reads 0.
  EXPECT_EQ(base->LastReadOf(8), 0);  // past the end of the file
  EXPECT_EQ(base->LastReadOf(-1), 0);
  // A negative user is ignored: nothing is written, and the file stays 16 bytes.
  base->SetLastReadOf(-1, 5);
  EXPECT_EQ(Get("LastRead").size(), 16u);
}

}  // namespace
}  // namespace brim
