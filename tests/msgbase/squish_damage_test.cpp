// Bases damaged by other programs: every length, offset and count is
// checked before use; a damaged message reads as an empty text, and nothing
// is written to a base that failed its checks.
#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string>
#include <vector>

#include "msgbase/squish_base.h"
#include "squish_check.h"
#include "squish_fixture.h"

namespace brim::test {
namespace {

// Raw contents of the data and index files, edited in memory before being written back.
struct Files {
  std::string sqd, sqi;
};

// The name becomes the test suffix. damage edits the raw files. commitResult is what posting a
// fourth message must return.
struct DamageCase {
  const char* name;
  std::function<void(Files&)> damage;
  std::vector<std::string> texts;  // of the messages in index order
  Error commitResult;
};

// Three messages "one", "two", "three" to Bob; frames at 256, 256+28+242
// and so on.
class SquishDamageTest : public SquishFixture, public ::testing::WithParamInterface<DamageCase> {
 protected:
  // The base is dropped after three posts so that each test reopens it from the damaged files.
  void Build() {
    CreateAndOpen();
    for (const char* text : {"one", "two", "three"}) ASSERT_EQ(Post("Bob", text), Error{});
    base.reset();
  }
  // Data-file position named by index record i, taken from the first field of its 12-byte record.
  uint32_t Frame(const Files& f, size_t i) const { return U32At(f.sqi, i * 12); }
  // Reads each message's header before its text, so a damaged message still adds an entry, its
  // empty text.
  std::vector<std::string> Texts() {
    std::vector<std::string> texts;
    for (base->SeekFrom(0); base->AtMessage(); base->SeekNext()) {
      base->ReadHeader();
      texts.push_back(Text(*base));
    }
    return texts;
  }
};

TEST_P(SquishDamageTest, ReadsWhatIsSoundAndWritesOnlyToASoundBase) {
  const DamageCase& c = GetParam();
  Build();
  Files f{Sqd(), Sqi()};
  c.damage(f);
  t.dir.Write("area.SQD", f.sqd);
  t.dir.Write("area.SQI", f.sqi);
  OpenBase();
  EXPECT_EQ(Texts(), c.texts);
  const Error result = Post("Bob", "four");
  EXPECT_EQ(result, c.commitResult);
  // A refused post must leave both files byte for byte as the damage left them. A successful post
  // is not compared.
  if (!result.ok()) {
    EXPECT_EQ(Sqd(), f.sqd);
    EXPECT_EQ(Sqi(), f.sqi);
  }
}

// 256 + 28 + 238 + 4 = 526, the second frame's position.
const uint32_t kFrame2 = 256 + 28 + 238 + 4;  // after "one" and its NUL
// 526 + 28 + 238 + 4 = 796, the third frame's position.
const uint32_t kFrame3 = kFrame2 + 28 + 238 + 4;

// Index offset 12 is the second record's frame position. Offsets +16 and +20 in a frame are the
// fields the case names give, and offsets 4, 20, 104, 108 and 120 are header fields. Damage
// confined to one message empties only that text, and posting still succeeds. Damage to the
// header, chains or index leaves reading possible but makes posting fail with kDamaged. For
// example, a 30-byte index holds two whole records, so only two texts are read.
INSTANTIATE_TEST_SUITE_P(
    Bases, SquishDamageTest,
    ::testing::Values(
        DamageCase{"IndexRecordOutsideTheFile", [](Files& f) { PutLe(f.sqi, 12, 0xFFFFFF00, 4); },
                   {"one", "", "three"}, Error{}},
        DamageCase{"IndexRecordInsideTheHeader", [](Files& f) { PutLe(f.sqi, 12, 10, 4); },
                   {"one", "", "three"}, Error{}},
        DamageCase{"MessageShorterThanItsHeader",
                   [](Files& f) { PutLe(f.sqd, kFrame2 + 16, 100, 4); }, {"one", "", "three"}, Error{}},
        DamageCase{"ControlLengthBeyondTheMessage",
                   [](Files& f) { PutLe(f.sqd, kFrame2 + 20, 5000, 4); }, {"one", "", "three"}, Error{}},
        DamageCase{"CountAboveTheIndex", [](Files& f) { PutLe(f.sqd, 4, 5, 4); },
                   {"one", "two", "three"}, squisherr::kDamaged},
        DamageCase{"IndexShorterThanItsRecords", [](Files& f) { f.sqi.resize(30); },
                   {"one", "two"}, squisherr::kDamaged},
        DamageCase{"LastFrameOutsideTheFile", [](Files& f) { PutLe(f.sqd, 108, 0x7FFFFFF0, 4); },
                   {"one", "two", "three"}, squisherr::kDamaged},
        DamageCase{"LastFrameIsFree", [](Files& f) { f.sqd[kFrame3 + 24] = 1; },
                   {"one", "two", "three"}, squisherr::kDamaged},
        DamageCase{"EndPositionInsideTheLastFrame",
                   [](Files& f) { PutLe(f.sqd, 120, kFrame3 + 10, 4); }, {"one", "two", "three"},
                   squisherr::kDamaged},
        DamageCase{"OnlyOneEndOfTheMessageChain", [](Files& f) { PutLe(f.sqd, 104, 0, 4); },
                   {"one", "two", "three"}, squisherr::kDamaged},
        DamageCase{"HeaderTooShort", [](Files& f) { f.sqd[0] = 100, f.sqd[1] = 0; },
                   {"one", "two", "three"}, squisherr::kDamaged},
        DamageCase{"FrameHeaderSizeTooSmall", [](Files& f) { f.sqd[130] = 8; },
                   {"", "", ""}, squisherr::kDamaged},
        // A post would take the place of a record the index holds.
        DamageCase{"IndexLongerThanTheCount",
                   [](Files& f) { f.sqi += std::string(24, '\x7f'); }, {"one", "two", "three"},
                   squisherr::kDamaged},
        DamageCase{"CountBelowTheIndex", [](Files& f) { PutLe(f.sqd, 4, 2, 4); }, {"one", "two"},
                   squisherr::kDamaged},
        // A post there would extend the file to the end position.
        DamageCase{"EndPositionBeyondTheFile",
                   [](Files& f) { PutLe(f.sqd, 120, static_cast<uint32_t>(f.sqd.size()) + 1, 4); },
                   {"one", "two", "three"}, squisherr::kDamaged},
        // The next identifier would wrap to 0.
        DamageCase{"NextIdentifierAtTheLast", [](Files& f) { PutLe(f.sqd, 20, 0xFFFFFFFF, 4); },
                   {"one", "two", "three"}, squisherr::kDamaged}),
    [](const auto& info) { return std::string(info.param.name); });

// A message length of 100000 runs past the file. The header still reads, but the text comes back
// empty and a read error goes to the console.
TEST_F(SquishFixture, TextRunningPastTheFileIsAReadError) {
  CreateAndOpen();
  ASSERT_EQ(Post("Bob", "one"), Error{});
  std::string d = Sqd();
  PutLe(d, 256 + 16, 100000, 4);  // message length
  t.dir.Write("area.SQD", d);
  OpenBase();
  base->SeekFrom(1);
  base->ReadHeader();
  EXPECT_EQ(base->ToName(), "Bob");
  EXPECT_EQ(Text(*base), "");
  EXPECT_NE(t.console.messages.find("Read Error in QVMSGSQU READTEXT"), std::string::npos);
}

// After message 1 is deleted, its frame at 256 is free. The record at offset 12 then belongs to
// message 3, and pointing it at 256 makes deleting message 3 a second free of the same frame,
// which must be refused and change neither file.
TEST_F(SquishFixture, DeletingAFrameThatIsAlreadyFreeIsRefused) {
  CreateAndOpen();
  for (const char* text : {"one", "two", "three"}) ASSERT_EQ(Post("Bob", text), Error{});
  base->SeekFrom(1);
  base->DeleteMessage();
  // The second record now names the freed frame.
  std::string i = Sqi();
  PutLe(i, 12, 256, 4);
  t.dir.Write("area.SQI", i);
  OpenBase();
  const std::string before = Sqd();
  base->SeekFrom(3);
  base->DeleteMessage();
  EXPECT_EQ(base->LastError(), squisherr::kDamaged);
  EXPECT_EQ(Sqd(), before);
  EXPECT_EQ(Sqi(), i);
}

// Deleting messages 1 and 3 leaves two free frames. Pointing the tail's next link back at the head
// makes the free chain circular. The four posts must finish with identifiers 6 to 9 and readable
// texts.
TEST_F(SquishFixture, FreeChainThatLoopsIsWalkedOnce) {
  CreateAndOpen();
  for (int n = 0; n < 5; ++n) ASSERT_EQ(Post("Bob", std::string(100, 'a')), Error{});
  for (int id : {1, 3}) {
    base->SeekFrom(id);
    base->DeleteMessage();
  }
  std::string d = Sqd();
  const uint32_t lastFree = U32At(d, 116);
  PutLe(d, lastFree + 4, U32At(d, 112), 4);  // the tail links back to the head
  t.dir.Write("area.SQD", d);
  OpenBase();
  for (int n = 0; n < 4; ++n) ASSERT_EQ(Post("Bob", "small"), Error{});
  EXPECT_EQ(MessageNumbers(*base), (std::vector<int32_t>{2, 4, 5, 6, 7, 8, 9}));
  for (base->SeekFrom(6); base->AtMessage(); base->SeekNext()) {
    base->ReadHeader();
    EXPECT_EQ(Text(*base), "small");
  }
}

// Truncated and bit-flipped bases: whatever the bytes, the store neither
// crashes nor reads or writes outside its buffers (the sanitizer build
// checks the latter).
TEST_F(SquishFixture, RandomlyDamagedBases) {
  // Setting a last-read value makes the SQL file exist so it can be damaged too. Each message
  // whose n is a multiple of 3 goes to Alice, and text lengths grow by 37 bytes per message. The
  // three deletions leave free frames behind.
  CreateAndOpen();
  base->SetLastReadOf(3, 5);
  for (int n = 0; n < 12; ++n) {
    PostArgs a;
    a.to = n % 3 ? "Bob" : "Alice";
    a.text = "\x01MSGID: 1:2/3 " + std::to_string(n) + "\rline " + std::to_string(n) + "\r" +
             std::string(static_cast<size_t>(n * 37), 'z') + "\r";
    ASSERT_EQ(Post(a), Error{});
  }
  for (int id : {2, 5, 9}) {
    base->SeekFrom(id);
    base->DeleteMessage();
  }
  base.reset();
  const Files pristine{Sqd(), Sqi()};
  const std::string sql = t.dir.Read("area.SQL");

  // A fixed seed makes a failing round reproducible from the round number in the trace.
  std::mt19937 rng(20240501);
  // Returns a value from 0 to n - 1, so n must be positive. Resizes pass size + 1, and flips first
  // check for an empty file.
  auto pick = [&](size_t n) { return std::uniform_int_distribution<size_t>(0, n - 1)(rng); };
  for (int round = 0; round < 400; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    Files f = pristine;
    std::string l = sql;
    const int damages = 1 + static_cast<int>(pick(4));
    for (int k = 0; k < damages; ++k) {
      switch (pick(6)) {
        // The new length can be anything from 0 up to the current size, so the file may vanish or
        // stay whole.
        case 0: f.sqd.resize(pick(f.sqd.size() + 1)); break;
        case 1: f.sqi.resize(pick(f.sqi.size() + 1)); break;
        case 2: l.resize(pick(l.size() + 1)); break;
        case 3:  // the base header takes most of the damage
          if (!f.sqd.empty()) f.sqd[pick(std::min<size_t>(f.sqd.size(), 256))] ^= 1 << pick(8);
          break;
        case 4:
          if (!f.sqd.empty()) f.sqd[pick(f.sqd.size())] ^= 1 << pick(8);
          break;
        default:
          if (!f.sqi.empty()) f.sqi[pick(f.sqi.size())] ^= 1 << pick(8);
          break;
      }
    }
    t.dir.Write("area.SQD", f.sqd);
    t.dir.Write("area.SQI", f.sqi);
    t.dir.Write("area.SQL", l);

    SquishBase b(t.door.store);
    b.SetBasePath("area");
    // Bases the store refuses to open are skipped. Every later call runs on whatever did open,
    // whatever it returns.
    if (!b.OpenBase().ok()) continue;
    int walked = 0;
    // The caps of 100 messages and 1000 lines keep a damaged chain or text from hanging the round.
    for (b.SeekFrom(0); b.AtMessage() && walked < 100; b.SeekNext(), ++walked) {
      b.ReadHeader();
      b.FromName();
      b.DateText();
      b.TimeText();
      b.RewindText();
      for (int lines = 0; !b.TextEnded() && lines < 1000; ++lines) b.ReadVisibleLine(78);
    }
    b.FindAddressedFirst("Bob", "Alice");
    for (int k = 0; b.AddressedFound() && k < 100; ++k) b.FindAddressedNext();
    b.LastReadOf(3);
    b.LastMessageNumber();
    PostArgs a;
    a.text = std::string(pick(600), 'q');
    // Either outcome of the post is acceptable here. Only crashes and out-of-buffer access count
    // as failures.
    Ignore(PostMessage(b, a));
    // Identifiers 0 to 13 reach past the highest message, so seeking to a missing message is
    // exercised too.
    b.SeekFrom(static_cast<int32_t>(pick(14)));
    if (b.AtMessage()) {
      b.ReadHeader();
      b.MarkReceived(true);
      b.RewriteHeader();
      b.DeleteMessage();
    }
    Ignore(PostMessage(b, a));
    b.SetLastReadOf(3, 7);
    // The two posts add at most their own frames: a damaged end position
    // must not stretch the file.
    EXPECT_LE(t.dir.Read("area.SQD").size(), f.sqd.size() + 4096);
  }
}

}  // namespace
}  // namespace brim::test
