#include "msgbase/squish_base.h"

#include <gtest/gtest.h>

#include <array>
#include <random>
#include <string>
#include <vector>

#include "squish_fixture.h"
#include "support/faulty_file_system.h"

namespace brim::test {
namespace {

using namespace std::string_literals;

// Frame header bytes, laid out by hand: signature, next, previous, frame
// length, message length, control length, type, reserved.
std::string FrameBytes(uint32_t next, uint32_t prev, uint32_t frameLength, uint32_t messageLength,
                       uint32_t controlLength, uint16_t type) {
  std::string b(28, '\0');
  PutLe(b, 0, 0xAFAE4453, 4);
  PutLe(b, 4, next, 4);
  PutLe(b, 8, prev, 4);
  PutLe(b, 12, frameLength, 4);
  PutLe(b, 16, messageLength, 4);
  PutLe(b, 20, controlLength, 4);
  b[24] = static_cast<char>(type);
  return b;
}

TEST_F(SquishFixture, CreatedBaseHeaderBytes) {
  CreateBase(10, 30);
  std::string h = Sqd();
  ASSERT_EQ(h.size(), 256u);
  std::string expected(256, '\0');
  expected[1] = 0x01;             // header length 256
  expected[20] = 1;               // next identifier
  std::string name = t.dir / "area";
  ASSERT_LE(name.size(), 77u);
  expected.replace(24, name.size(), name);
  expected[121] = 0x01;           // end position 256
  expected[124] = 10;             // maximum messages
  expected[128] = 30;             // days to keep
  expected[130] = 28;             // frame header size
  EXPECT_EQ(h, expected);
  EXPECT_EQ(Sqi(), "");
  EXPECT_EQ(t.dir.Read("area.SQL"), "");
}

TEST_F(SquishFixture, EmptyBaseHasNoMessages) {
  CreateAndOpen();
  base->SeekFrom(1);
  EXPECT_FALSE(base->AtMessage());
  EXPECT_EQ(base->MessageNumber(), -1);
  EXPECT_EQ(base->HighestNumber(), 0);
  EXPECT_EQ(base->MessageCount(), 0);
  EXPECT_EQ(base->LastMessageNumber(), 0);
}

TEST_F(SquishFixture, FirstCommitLayout) {
  CreateAndOpen();
  base->BeginNewMessage();
  base->MarkPrivate(true);
  base->MarkLocal(true);
  base->SetEchoPending(false);
  base->SetFromName("Sysop");
  base->SetToName("Bob");
  base->SetSubject("Hi");
  base->SetOrigAddress({1, 2, 3, 4});
  base->SetDateText("03-05-00");
  base->SetTimeText("12:34");
  base->AppendLine("Hello");
  ASSERT_EQ(base->CommitMessage(), Error{});
  EXPECT_EQ(base->MessageNumber(), 1);

  const std::string d = Sqd();
  const uint32_t n = 238 + 7;  // "Hello\r" and the NUL
  ASSERT_EQ(d.size(), 256 + 28 + n);
  EXPECT_EQ(U32At(d, 4), 1u);          // message count
  EXPECT_EQ(U32At(d, 8), 1u);          // highest message
  EXPECT_EQ(U32At(d, 20), 2u);         // next identifier
  EXPECT_EQ(U32At(d, 104), 256u);      // first frame
  EXPECT_EQ(U32At(d, 108), 256u);      // last frame
  EXPECT_EQ(U32At(d, 120), 256 + 28 + n);  // end position
  EXPECT_EQ(d.substr(256, 28), FrameBytes(0, 0, n, n, 0, 0));

  const std::string m = d.substr(284, 238);
  EXPECT_EQ(m.substr(0, 4), "\x01\x01\x01\x00"s);  // Private, Local, Scanned
  EXPECT_EQ(m.substr(4, 6), "Sysop\0"s);
  EXPECT_EQ(m.substr(40, 4), "Bob\0"s);
  EXPECT_EQ(m.substr(76, 3), "Hi\0"s);
  EXPECT_EQ(m.substr(148, 8), "\x01\0\x02\0\x03\0\x04\0"s);
  EXPECT_EQ(m.substr(164, 4), "\x65\x28\x40\x64"s);  // 2000-03-05 12:34, date word first
  EXPECT_EQ(m.substr(168, 4), "\x65\x28\x00\x60"s);  // the clock: 2000-03-05 12:00
  EXPECT_EQ(m.substr(214, 4), "\0\0\0\0"s);          // identifier is not written
  EXPECT_EQ(m.substr(218, 20), "05 Mar 00  12:34:00\0"s);
  EXPECT_EQ(d.substr(522), "Hello\r\0"s);

  EXPECT_EQ(Sqi(), "\x00\x01\x00\x00\x01\x00\x00\x00\x52\x69\x00\x00"s);
}

TEST_F(SquishFixture, ReadsBackWhatWasCommitted) {
  CreateAndOpen();
  base->BeginNewMessage();
  base->MarkFileAttached(true);
  base->SetFromName(std::string(40, 'f'));
  base->SetToName("Bob");
  base->SetSubject(std::string(80, 's'));
  base->SetDestAddress({2, 250, 1, 0});
  base->SetReplyTo(17);
  base->SetNextReply(23);
  base->SetDateText("12-31-99");
  base->SetTimeText("23:59");
  base->AppendText("one\r\x8dtwo\n\r");
  ASSERT_EQ(base->CommitMessage(), Error{});

  base->SeekFrom(1);
  ASSERT_TRUE(base->AtMessage());
  base->ReadHeader();
  EXPECT_EQ(base->FromName(), std::string(34, 'f'));
  EXPECT_EQ(base->Subject(), std::string(71, 's'));
  EXPECT_EQ(base->DateText(), "12-31-99");
  EXPECT_EQ(base->TimeText(), "23:59:00");
  EXPECT_EQ(base->ReplyTo(), 17);
  EXPECT_EQ(base->NextReply(), 23);
  NetAddress dest;
  base->DestAddress(dest);
  EXPECT_EQ(dest, (NetAddress{2, 250, 1, 0}));
  EXPECT_TRUE(base->TestFileAttached());
  EXPECT_FALSE(base->TestPrivate());
  EXPECT_TRUE(base->TestEchoPending());
  EXPECT_FALSE(base->TestDeleted());
  base->RewindText();
  EXPECT_EQ(base->ReadLine(78), "one");
  EXPECT_EQ(base->ReadLine(78), "two");
  EXPECT_EQ(base->ReadLine(78), "");
  EXPECT_TRUE(base->TextEnded());
}

// Written by hand from the layout: two messages with identifiers 5 and 7,
// the first with control information before its text, the second with a
// text longer than the reader's buffer.
TEST_F(SquishFixture, ReadsHandBuiltBase) {
  std::string control = "\x01MSGID: 1:2\x01";  // 12 bytes
  std::string text1 = control + "Line one\rLine two\r" + "\0"s;
  std::string text2(40000, 'a');
  uint32_t n1 = 238 + static_cast<uint32_t>(text1.size());
  uint32_t n2 = 238 + static_cast<uint32_t>(text2.size());
  uint32_t f2 = 256 + 28 + n1;
  uint32_t end = f2 + 28 + n2;
  std::string h(256, '\0');
  h[1] = 0x01;
  PutLe(h, 4, 2, 4);
  PutLe(h, 8, 2, 4);
  PutLe(h, 20, 8, 4);
  PutLe(h, 104, 256, 4);
  PutLe(h, 108, f2, 4);
  PutLe(h, 120, end, 4);
  h[130] = 28;
  std::string m1(238, '\0'), m2(238, '\0');
  m1.replace(40, 5, "Alice");
  m2.replace(40, 3, "Bob");
  std::string sqd = h + FrameBytes(f2, 0, n1, n1, 12, 0) + m1 + text1 +
                    FrameBytes(0, 256, n2, n2, 0, 0) + m2 + text2;
  t.dir.Write("area.SQD", sqd);
  std::string sqi(24, '\0');
  PutLe(sqi, 0, 256, 4);
  PutLe(sqi, 4, 5, 4);
  PutLe(sqi, 12, f2, 4);
  PutLe(sqi, 16, 7, 4);
  t.dir.Write("area.SQI", sqi);
  OpenBase();

  EXPECT_EQ(base->HighestNumber(), 7);
  EXPECT_EQ(base->MessageCount(), 2);
  base->SeekFrom(1);
  EXPECT_EQ(base->MessageNumber(), 5);
  base->ReadHeader();
  EXPECT_EQ(base->ToName(), "Alice");
  base->RewindText();
  EXPECT_EQ(base->ReadLine(78), "Line one");
  EXPECT_EQ(base->ReadLine(78), "Line two");

  base->SeekFrom(6);  // between the identifiers: the higher one
  EXPECT_EQ(base->MessageNumber(), 7);
  EXPECT_EQ(base->DisplayNumber(), 2);
  base->ReadHeader();
  EXPECT_EQ(base->ToName(), "Bob");
  EXPECT_EQ(Text(*base), std::string(34000, 'a'));
  base->SeekFrom(8);
  EXPECT_FALSE(base->AtMessage());
  EXPECT_EQ(base->LastMessageNumber(), 7);
}

TEST_F(SquishFixture, TextBeyondTheBufferIsDroppedWhenWriting) {
  CreateAndOpen();
  PostArgs a;
  a.text = std::string(34010, 'x');
  ASSERT_EQ(Post(a), Error{});
  EXPECT_EQ(U32At(Sqd(), 256 + 16), 238u + 34000u);  // message length, no room for the NUL
  base->SeekFrom(1);
  base->ReadHeader();
  EXPECT_EQ(Text(*base), std::string(34000, 'x'));
}

TEST_F(SquishFixture, FreeFrameReusedOnlyWhenStrictlyLarger) {
  CreateAndOpen();
  const std::string fills500(261, 'a');  // 238 + 261 + NUL = 500
  ASSERT_EQ(Post("Bob", fills500), Error{});
  ASSERT_EQ(Post("Bob", "x"), Error{});
  base->SeekFrom(1);
  base->DeleteMessage();
  std::string d = Sqd();
  EXPECT_EQ(U32At(d, 112), 256u);  // first free
  EXPECT_EQ(U32At(d, 116), 256u);  // last free
  EXPECT_EQ(U16At(d, 256 + 24), 1);  // a free frame now
  const uint32_t second = U32At(d, 104);
  EXPECT_EQ(U32At(d, second + 8), 0u);  // the new first frame has no previous

  const uint32_t end = U32At(d, 120);
  ASSERT_EQ(Post("Bob", fills500), Error{});  // needs exactly 500: appended
  d = Sqd();
  EXPECT_EQ(U32At(d, 108), end);
  EXPECT_EQ(U32At(d, 112), 256u);

  ASSERT_EQ(Post("Bob", std::string(61, 'b')), Error{});  // needs 300: reuses the frame
  d = Sqd();
  EXPECT_EQ(U32At(d, 108), 256u);
  EXPECT_EQ(d.substr(256, 28), FrameBytes(0, end, 500, 300, 0, 0));
  EXPECT_EQ(U32At(d, 112), 0u);
  EXPECT_EQ(U32At(d, 116), 0u);
  EXPECT_EQ(U32At(d, end + 4), 256u);  // the former last frame links to it
  EXPECT_EQ(Numbers(*base), (std::vector<int32_t>{2, 3, 4}));
  base->SeekFrom(4);
  base->ReadHeader();
  EXPECT_EQ(Text(*base), std::string(61, 'b'));
}

TEST_F(SquishFixture, SmallestLargerFreeFrameFirstAmongEquals) {
  CreateAndOpen();
  // Frames of 600, 400, 400 and 700 bytes, separated by kept messages.
  for (int len : {600, 400, 400, 700}) {
    ASSERT_EQ(Post("Bob", std::string(len - 239, 'a')), Error{});
    ASSERT_EQ(Post("Bob", "keep"), Error{});
  }
  std::vector<uint32_t> frames;
  for (int id : {1, 3, 5, 7}) {
    base->SeekFrom(id);
    frames.push_back(U32At(Sqi(), static_cast<size_t>(base->DisplayNumber() - 1) * 12));
    base->DeleteMessage();
  }
  ASSERT_EQ(Post("Bob", std::string(300 - 239, 'c')), Error{});
  EXPECT_EQ(U32At(Sqd(), 108), frames[1]);
  ASSERT_EQ(Post("Bob", std::string(300 - 239, 'c')), Error{});
  EXPECT_EQ(U32At(Sqd(), 108), frames[2]);
  ASSERT_EQ(Post("Bob", std::string(300 - 239, 'c')), Error{});
  EXPECT_EQ(U32At(Sqd(), 108), frames[0]);
}

TEST_F(SquishFixture, PurgeSparesProtectedMessages) {
  CreateBase(10);
  std::string h = Sqd();
  PutLe(h, 12, 2, 4);  // protected count
  t.dir.Write("area.SQD", h);
  OpenBase();
  for (int i = 0; i < 11; ++i) ASSERT_EQ(Post("Bob", "m" + std::to_string(i + 1)), Error{});
  EXPECT_EQ(base->MessageNumber(), 11);  // the new message is current
  EXPECT_EQ(Numbers(*base), (std::vector<int32_t>{1, 2, 4, 5, 6, 7, 8, 9, 10, 11}));
  EXPECT_EQ(base->MessageCount(), 10);
  EXPECT_EQ(base->HighestNumber(), 11);
  EXPECT_EQ(U32At(Sqd(), 8), 10u);
}

TEST_F(SquishFixture, IdentifiersAreNeverReused) {
  CreateAndOpen();
  for (int i = 0; i < 3; ++i) ASSERT_EQ(Post("Bob", "x"), Error{});
  base->SeekFrom(3);
  base->DeleteMessage();
  EXPECT_EQ(base->HighestNumber(), 3);
  EXPECT_EQ(base->LastMessageNumber(), 2);
  ASSERT_EQ(Post("Bob", "x"), Error{});
  EXPECT_EQ(base->MessageNumber(), 4);
  EXPECT_EQ(base->HighestNumber(), 4);
  base->SeekFrom(2);
  base->DeleteMessage();
  EXPECT_EQ(Numbers(*base), (std::vector<int32_t>{1, 4}));
  base->SeekFrom(2);
  EXPECT_EQ(base->MessageNumber(), 4);
  // The index file holds exactly the records left, in order.
  std::string i = Sqi();
  ASSERT_EQ(i.size(), 24u);
  EXPECT_EQ(U32At(i, 4), 1u);
  EXPECT_EQ(U32At(i, 16), 4u);
}

TEST_F(SquishFixture, LastReadFile) {
  CreateAndOpen();
  EXPECT_EQ(base->LastReadOf(3), 0);
  base->SetLastReadOf(9, 1234);
  std::string l = t.dir.Read("area.SQL");
  ASSERT_EQ(l.size(), 40u);
  EXPECT_EQ(l.substr(0, 36), std::string(36, '\0'));
  EXPECT_EQ(U32At(l, 36), 1234u);
  EXPECT_EQ(base->LastReadOf(9), 1234);
  EXPECT_EQ(base->LastReadOf(10), 0);
  base->SetLastReadOf(2, 7);
  EXPECT_EQ(t.dir.Read("area.SQL").size(), 40u);
  EXPECT_EQ(base->LastReadOf(2), 7);
}

TEST_F(SquishFixture, BaseNameDropsTheExtensionOfTheLastComponentOnly) {
  SquishBase b(t.door.store);
  struct Case {
    std::string given, expected;
  };
  for (const Case& c : {Case{"AREA.SQD", t.dir / "AREA"}, Case{"sub/area", t.dir / "sub/area"},
                        Case{"my.dir/area.x.y", t.dir / "my.dir/area"},
                        Case{"/srv/bbs/msg/echo", "/srv/bbs/msg/echo"},
                        Case{"C:\\MAX\\MSG\\AREA.SQD", "C:\\MAX\\MSG\\AREA"}}) {
    b.SetBasePath(c.given);
    EXPECT_EQ(b.BaseName(), c.expected) << c.given;
  }
}

TEST_F(SquishFixture, CreateBaseMakesDirectoriesAndRefusesAnOpenBase) {
  SquishBase b(t.door.store);
  b.SetBasePath("msg/deep/area.sqd");
  EXPECT_FALSE(b.BaseExists());
  ASSERT_EQ(b.CreateBase(0, 0), Error{});
  EXPECT_TRUE(b.BaseExists());
  EXPECT_TRUE(t.dir.Exists("msg/deep/area.SQD"));
  ASSERT_EQ(b.OpenBase(), Error{});
  EXPECT_EQ(b.CreateBase(0, 0), squisherr::kBaseOpen);
}

TEST_F(SquishFixture, OpenFailures) {
  SquishBase b(t.door.store);
  b.SetBasePath("missing");
  EXPECT_EQ(b.OpenBase(), squisherr::kNoIndexFile);

  CreateBase();
  std::string h = Sqd();
  h[0] = 0x65;  // header length 357
  h[1] = 0x01;
  t.dir.Write("area.SQD", h);
  SquishBase c(t.door.store);
  c.SetBasePath("area");
  EXPECT_EQ(c.OpenBase(), squisherr::kHeaderLength);
}

TEST_F(SquishFixture, ZeroLengthsFallBackOnTheLastKnown) {
  CreateBase();
  std::string h = Sqd();
  h[0] = h[1] = 0;      // header length
  h[130] = h[131] = 0;  // frame header size
  t.dir.Write("area.SQD", h);
  OpenBase();
  ASSERT_EQ(Post("Bob", "x"), Error{});
  std::string d = Sqd();
  EXPECT_EQ(U16At(d, 130), 28);  // written back as the size it stood for
  EXPECT_EQ(U32At(d, 104), 256u);
  base->SeekFrom(1);
  base->ReadHeader();
  EXPECT_EQ(Text(*base), "x");
}

TEST_F(SquishFixture, FindsUnreceivedMailByNameOrAlias) {
  CreateAndOpen();
  for (const char* to : {"Bob", "Alice", "Carol", "BOB", "alice"}) ASSERT_EQ(Post(to, "x"), Error{});
  base->SeekFrom(4);
  base->ReadHeader();
  base->MarkReceived(true);
  base->RewriteHeader();
  EXPECT_EQ(U32At(Sqi(), 3 * 12 + 8), 0u);  // hash of a received message

  std::vector<int32_t> found;
  for (base->FindAddressedFirst("bob", "ALICE"); base->AddressedFound(); base->FindAddressedNext())
    found.push_back(base->MessageNumber());
  EXPECT_EQ(found, (std::vector<int32_t>{1, 2, 5}));
}

TEST_F(SquishFixture, RewriteHeaderStoresFlagsAndRestoresTheHash) {
  CreateAndOpen();
  ASSERT_EQ(Post("Joe Caller", "x"), Error{});
  ASSERT_EQ(Post("Sysop Of The Board", "y"), Error{});
  EXPECT_EQ(U32At(Sqi(), 20), 0x6FF9FEE4u);  // the folding steps are ORs
  base->SeekFrom(1);
  base->ReadHeader();
  base->MarkReceived(true);
  base->RewriteHeader();
  EXPECT_EQ(U32At(Sqi(), 8), 0u);
  EXPECT_EQ(U32At(Sqd(), 256 + 28) & 0x4, 0x4u);
  base->MarkReceived(false);
  base->RewriteHeader();
  EXPECT_EQ(U32At(Sqi(), 8), 0x769847F2u);
  EXPECT_EQ(U32At(Sqd(), 256 + 28) & 0x4, 0u);
}

TEST_F(SquishFixture, RewriteHeaderLeavesAFrameAnotherMessageTookOver) {
  CreateAndOpen();
  ASSERT_EQ(Post("Bob", std::string(200, 'a')), Error{});
  ASSERT_EQ(Post("Bob", "b"), Error{});
  base->SeekFrom(1);
  base->ReadHeader();
  {
    // Another node deletes the message and reuses its frame.
    SquishBase other(t.door.store);
    other.SetBasePath("area");
    ASSERT_EQ(other.OpenBase(), Error{});
    other.SeekFrom(1);
    other.DeleteMessage();
    PostArgs a;
    a.to = "Carol";
    a.text = "c";
    ASSERT_EQ(Post(other, a), Error{});
    ASSERT_EQ(U32At(Sqd(), 108), 256u);
  }
  const std::string before = Sqd();
  base->MarkReceived(true);
  base->RewriteHeader();
  EXPECT_EQ(Sqd(), before);
  base->SeekFrom(3);
  base->ReadHeader();
  EXPECT_EQ(base->ToName(), "Carol");
}

TEST_F(SquishFixture, MessageCountReadsTheHeaderAfresh) {
  CreateAndOpen();
  SquishBase other(t.door.store);
  other.SetBasePath("area");
  ASSERT_EQ(other.OpenBase(), Error{});
  ASSERT_EQ(Post(other, PostArgs{}), Error{});
  EXPECT_EQ(base->MessageCount(), 1);
  base->SeekFrom(1);  // reloads the index, but counts by the header read at open
  EXPECT_FALSE(base->AtMessage());
  ASSERT_TRUE(base->LockBase());
  EXPECT_TRUE(base->UnlockBase());
  base->SeekFrom(1);
  EXPECT_EQ(base->MessageNumber(), 1);
}

TEST_F(SquishFixture, CommitWithoutTheLockWritesNothing) {
  FaultyDoor fd;
  SquishBase b(fd.door.store);
  b.SetBasePath("area");
  ASSERT_EQ(b.CreateBase(0, 0), Error{});
  ASSERT_EQ(b.OpenBase(), Error{});
  fd.fs.lockResult = platform::fserr::kGeneral;
  const std::string before = fd.base.dir.Read("area.SQD");
  EXPECT_EQ(Post(b, PostArgs{}), squisherr::kNotLocked);
  EXPECT_EQ(fd.base.dir.Read("area.SQD"), before);
}

TEST_F(SquishFixture, FailedTextWriteLeavesTheChainsAlone) {
  FaultyDoor fd;
  SquishBase b(fd.door.store);
  b.SetBasePath("area");
  ASSERT_EQ(b.CreateBase(0, 0), Error{});
  ASSERT_EQ(b.OpenBase(), Error{});
  ASSERT_EQ(Post(b, PostArgs{}), Error{});
  const std::string before = fd.base.dir.Read("area.SQD");
  fd.fs.bytesFree = 100;  // the message header fits, the text does not
  EXPECT_EQ(Post(b, PostArgs{}), Error::File(platform::fserr::kDiskFull));
  fd.fs.bytesFree.reset();
  const std::string after = fd.base.dir.Read("area.SQD");
  EXPECT_EQ(after.substr(0, 256), before.substr(0, 256));
  EXPECT_EQ(after.substr(256, 28), before.substr(256, 28));
  EXPECT_EQ(Numbers(b), (std::vector<int32_t>{1}));
  ASSERT_EQ(Post(b, PostArgs{}), Error{});
  EXPECT_EQ(Numbers(b), (std::vector<int32_t>{1, 2}));
}

// A commit into a base of one message writes, in order: the message
// header, the text, the last frame's link, the new frame, the base header
// and the index record. Whichever of them fails, the commit says so, so the
// caller is never told a reply was posted that the base does not hold.
TEST(SquishCommit, FailsWhenAnyOfItsWritesFails) {
  for (int failing = 1; failing <= 6; ++failing) {
    SCOPED_TRACE(failing);
    FaultyStore fd;
    SquishBase b(fd.env);
    b.SetBasePath("area");
    ASSERT_EQ(b.CreateBase(0, 0), Error{});
    ASSERT_EQ(b.OpenBase(), Error{});
    ASSERT_EQ(PostMessage(b), Error{});
    fd.fs.writes = 0;
    fd.fs.failOnlyWrite = failing;
    EXPECT_EQ(PostMessage(b), Error::File(platform::fserr::kDiskFull));
  }
}

// The index is kept from one lock to the next, but a base another writer
// changed in between (a commit, a delete) is read again: nothing it wrote is
// lost or overwritten.
TEST(SquishIndex, KeptAcrossLocksYetAnotherWritersChangesAreSeen) {
  FaultyStore fd;
  SquishBase a(fd.env), b(fd.env);
  for (SquishBase* base : {&a, &b}) base->SetBasePath("area");
  ASSERT_EQ(a.CreateBase(0, 0), Error{});
  ASSERT_EQ(a.OpenBase(), Error{});
  ASSERT_EQ(b.OpenBase(), Error{});
  ASSERT_EQ(PostMessage(a), Error{});  // 1
  ASSERT_EQ(PostMessage(b), Error{});  // 2
  ASSERT_EQ(PostMessage(a), Error{});  // 3
  b.SeekFrom(1);
  b.DeleteMessage();  // 1 goes
  ASSERT_EQ(PostMessage(a), Error{});  // 4
  for (SquishBase* base : {&a, &b}) {
    SquishBase reader(fd.env);
    reader.SetBasePath("area");
    ASSERT_EQ(reader.OpenBase(), Error{});
    EXPECT_EQ(MessageNumbers(reader), (std::vector<int32_t>{2, 3, 4}));
    ASSERT_TRUE(base->LockBase());
    EXPECT_EQ(base->MessageCount(), 3);
    EXPECT_TRUE(base->UnlockBase());
  }
}

// Reading outside the lock keeps the index too (a reply import looks up the
// message each reply answers), but what another writer changed since, even
// a delete and a commit that leave the count and the index's length as
// they were, is read again: no stale place is ever read as a message.
TEST(SquishIndex, KeptBetweenReadsYetAnotherWritersChangesAreSeen) {
  for (const bool commitAfterDelete : {false, true}) {
    SCOPED_TRACE(commitAfterDelete);
    FaultyStore fd;
    SquishBase reader(fd.env), writer(fd.env);
    for (SquishBase* base : {&reader, &writer}) base->SetBasePath("area");
    ASSERT_EQ(reader.CreateBase(0, 0), Error{});
    ASSERT_EQ(reader.OpenBase(), Error{});
    for (int i = 0; i < 3; ++i) ASSERT_EQ(PostMessage(reader), Error{});
    ASSERT_EQ(writer.OpenBase(), Error{});
    reader.SeekFrom(2);
    ASSERT_EQ(reader.MessageNumber(), 2);
    writer.SeekFrom(2);
    writer.DeleteMessage();
    if (commitAfterDelete) {
      ASSERT_EQ(PostMessage(writer), Error{});  // 4
    }
    reader.SeekFrom(2);
    EXPECT_EQ(reader.MessageNumber(), 3);
  }
}

// Squish reads its text buffer a run of bytes at a time: TakeText up to
// the first NUL, lines a run of plain bytes at a time. The common reader
// goes byte by byte through the store's own operations. Whatever the text,
// the width and the pieces taken, both give the same bytes, and the same
// lines with the same wrap marks.
TEST(SquishText, ReadInRunsAsByteByByte) {
  FaultyStore fd;
  SquishBase b(fd.env);
  b.SetBasePath("area");
  ASSERT_EQ(b.CreateBase(0, 0), Error{});
  ASSERT_EQ(b.OpenBase(), Error{});
  auto lines = [&b](uint16_t width, bool common) {
    std::vector<std::string> out;
    b.RewindText();
    while (!b.TextEnded() && out.size() < 1000) {
      std::string line = "before ";  // the line is appended
      if (common)
        b.MessageBase::AppendNextLine(width, line);
      else
        b.AppendNextLine(width, line);
      out.push_back(line + (b.LastLineWrapped() ? "|wrapped" : "|"));
    }
    return out;
  };
  std::mt19937 random(7);
  // Plain bytes (some with the high bit), blanks, and the bytes that end a
  // run, the last more or less rare from round to round.
  const std::string plain = "ab\xE3\xA0xy", special = "\r\n\x8d";
  for (int round = 0; round < 300; ++round) {
    const unsigned rarity = std::array{3u, 20u, 100u}[round % 3];
    std::string text(random() % 700, ' ');
    for (char& c : text) {
      const unsigned pick = random() % rarity;
      c = pick == 0 ? special[random() % special.size()]
          : pick < rarity / 3 + 1 ? ' '
                                  : plain[random() % plain.size()];
    }
    if (round % 7 == 0 && !text.empty()) text[random() % text.size()] = '\0';  // ends the text
    const auto width = static_cast<uint16_t>(round % 10 == 0 ? 300 : 1 + random() % 90);
    ASSERT_EQ(PostMessage(b, {.text = text}), Error{});
    b.ReadHeader();
    const std::string bytes = ReadText(b);
    ASSERT_EQ(bytes, text.substr(0, text.find('\0')));
    std::string taken;
    b.RewindText();
    for (int piece = 0; piece < 1000 && !b.TextEnded(); ++piece)
      b.TakeText(taken, 1 + random() % 50);
    ASSERT_TRUE(b.TextEnded());
    ASSERT_EQ(taken, bytes) << "round " << round;
    ASSERT_EQ(lines(width, false), lines(width, true)) << "round " << round << " width " << width;
  }
}

// A commit writes the appended index record, not the whole index.
TEST(SquishIndex, CommitWritesOnlyTheNewRecord) {
  FaultyDoor fd;
  SquishBase b(fd.door.store);
  b.SetBasePath("area");
  ASSERT_EQ(b.CreateBase(0, 0), Error{});
  ASSERT_EQ(b.OpenBase(), Error{});
  for (int i = 0; i < 1000; ++i) ASSERT_EQ(PostMessage(b), Error{});
  const uint64_t budget = 1u << 30;
  fd.fs.bytesFree = budget;
  ASSERT_EQ(PostMessage(b), Error{});
  const uint64_t written = budget - *fd.fs.bytesFree;
  // Message header, text, two frame headers, the base header, one record.
  EXPECT_EQ(written, 238u + 7u + 28u + 28u + 256u + 12u);
  const std::string index = fd.base.dir.Read("area.SQI");
  ASSERT_EQ(index.size(), 1001u * 12u);
  for (uint32_t i = 0; i < 1001; ++i) ASSERT_EQ(U32At(index, i * 12 + 4), i + 1);
}

}  // namespace
}  // namespace brim::test
