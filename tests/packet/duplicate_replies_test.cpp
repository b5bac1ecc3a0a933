/*
 * Tests how replies are fingerprinted and remembered, so that a reply already posted is
 * recognized. ReplyFingerprint folds the area tag, both names, the subject and the text into a
 * 64-bit value. RecordReply stores such values in brimdupe.dat under the session's start
 * directory, and ReplyOnRecord looks them up. The record is a 32-byte header followed by 10000
 * eight-byte little-endian slots used as a ring. The header holds the magic "BRIMDUP1", then the
 * capacity, the next slot and the count. A record that does not fit that shape is treated as
 * empty.
 */
#include "packet/duplicate_replies.h"

#include <gtest/gtest.h>

#include <string>

#include "support/le_fields.h"
#include "support/test_door.h"

namespace brim::test {
namespace {

// The tag is compared without regard to case and every other field exactly. Moving an 'A' from the
// to-name into the from-name changes the value, so the boundaries between fields count, not just
// the bytes.
TEST(ReplyFingerprint, EveryPartCountsButTheTagsLetterCase) {
  const uint64_t base = ReplyFingerprint("ECHO", "Joe", "All", "Hi", "Hello\r");
  EXPECT_EQ(ReplyFingerprint("echo", "Joe", "All", "Hi", "Hello\r"), base);
  for (const uint64_t other :
       {ReplyFingerprint("OTHER", "Joe", "All", "Hi", "Hello\r"),
        ReplyFingerprint("ECHO", "Jane", "All", "Hi", "Hello\r"),
        ReplyFingerprint("ECHO", "Joe", "Bob", "Hi", "Hello\r"),
        ReplyFingerprint("ECHO", "Joe", "All", "Ho", "Hello\r"),
        ReplyFingerprint("ECHO", "Joe", "All", "Hi", "Hello!\r"),
        // The same bytes, split between the fields another way.
        ReplyFingerprint("ECHO", "JoeA", "ll", "Hi", "Hello\r")})
    EXPECT_NE(other, base);
}

struct DuplicateRecordTest : ::testing::Test {
  // Points the session's start directory at the temporary directory, so the record is made there.
  DuplicateRecordTest() { t.door.session.startDir = t.dir.path(); }
  std::string Record() { return t.dir.Read("brimdupe.dat"); }
  TestDoor t;
};

TEST_F(DuplicateRecordTest, AFirstReplyMakesTheRecordByItsLayout) {
  EXPECT_FALSE(ReplyOnRecord(t.door.term, t.door.session.startDir, 0x1122334455667788ull));
  EXPECT_FALSE(t.dir.Exists("brimdupe.dat"));  // asking makes nothing
  RecordReply(t.door.term, t.door.session.startDir, 0x1122334455667788ull);
  const std::string r = Record();
  // The size is 32 header bytes plus 10000 slots of 8 bytes: 32 + 80000 = 80032. After one reply
  // the next slot is 1 and the count is 1, and the value sits little-endian in slot 0, at offset
  // 32.
  ASSERT_EQ(r.size(), 80032u);
  EXPECT_EQ(r.substr(0, 8), "BRIMDUP1");
  EXPECT_EQ(U32At(r, 8), 10000u);
  EXPECT_EQ(U32At(r, 12), 1u);
  EXPECT_EQ(U32At(r, 16), 1u);
  EXPECT_EQ(r.substr(20, 12), std::string(12, '\0'));
  EXPECT_EQ(r.substr(32, 8), "\x88\x77\x66\x55\x44\x33\x22\x11");
  EXPECT_EQ(r.substr(40), std::string(80000 - 8, '\0'));
  EXPECT_TRUE(ReplyOnRecord(t.door.term, t.door.session.startDir, 0x1122334455667788ull));
  RecordReply(t.door.term, t.door.session.startDir, 0x1122334455667788ull);  // already there: not twice
  EXPECT_EQ(U32At(Record(), 16), 1u);
}

TEST_F(DuplicateRecordTest, AFullRingForgetsTheOldestFirst) {
  // Builds a full ring by hand: slot k holds k + 1, the count is 10000, and the next slot, 9999,
  // is also the one holding the oldest value.
  std::string r(80032, '\0');
  r.replace(0, 8, "BRIMDUP1");
  PutLe(r, 8, 10000, 4);
  PutLe(r, 12, 9999, 4);  // slot 9999 holds the oldest
  PutLe(r, 16, 10000, 4);
  for (uint32_t slot = 0; slot < 10000; ++slot) PutLe(r, 32 + 8 * slot, slot + 1, 4);
  t.dir.Write("brimdupe.dat", r);
  // The new value overwrites slot 9999, so 10000 is forgotten while 1 survives. The next slot
  // wraps to 0 and the count stays at 10000. The following reply then overwrites slot 0 and
  // forgets 1.
  RecordReply(t.door.term, t.door.session.startDir, 0xABCDull);
  EXPECT_FALSE(ReplyOnRecord(t.door.term, t.door.session.startDir, 10000));
  EXPECT_TRUE(ReplyOnRecord(t.door.term, t.door.session.startDir, 0xABCD));
  EXPECT_TRUE(ReplyOnRecord(t.door.term, t.door.session.startDir, 1));
  EXPECT_EQ(U32At(Record(), 12), 0u);
  EXPECT_EQ(U32At(Record(), 16), 10000u);
  RecordReply(t.door.term, t.door.session.startDir, 0xBCDEull);
  EXPECT_FALSE(ReplyOnRecord(t.door.term, t.door.session.startDir, 1));
  EXPECT_TRUE(ReplyOnRecord(t.door.term, t.door.session.startDir, 2));
  EXPECT_EQ(Record().size(), 80032u);
}

// Counts beyond the slots, another capacity, a file cut short or too long:
// nothing is known, and the next reply starts the record anew.
TEST_F(DuplicateRecordTest, ADamagedRecordKnowsNothingAndStartsAnew) {
  std::string good(80032, '\0');
  good.replace(0, 8, "BRIMDUP1");
  PutLe(good, 8, 10000, 4);
  PutLe(good, 12, 1, 4);
  PutLe(good, 16, 1, 4);
  PutLe(good, 32, 7, 4);
  // Each damaged copy differs from good in one header field: the next slot past the last one, the
  // count past the capacity, or a capacity other than 10000.
  auto with = [&](size_t at, uint32_t v) {
    std::string r = good;
    PutLe(r, at, v, 4);
    return r;
  };
  const std::string damaged[] = {with(12, 10000), with(16, 10001), with(8, 5000),
                                 good.substr(0, 80031), good + "x", "BRIMDUP2" + good.substr(8)};
  t.dir.Write("brimdupe.dat", good);
  ASSERT_TRUE(ReplyOnRecord(t.door.term, t.door.session.startDir, 7));
  for (const std::string& r : damaged) {
    t.dir.Write("brimdupe.dat", r);
    EXPECT_FALSE(ReplyOnRecord(t.door.term, t.door.session.startDir, 7));
    // Recording into a damaged file replaces it with a fresh record that holds only the new value.
    RecordReply(t.door.term, t.door.session.startDir, 9);
    EXPECT_TRUE(ReplyOnRecord(t.door.term, t.door.session.startDir, 9));
    EXPECT_FALSE(ReplyOnRecord(t.door.term, t.door.session.startDir, 7));
    EXPECT_EQ(Record().size(), 80032u);
    EXPECT_EQ(U32At(Record(), 16), 1u);
  }
}

// Another node holds the record's lock for longer than the retries last.
TEST_F(DuplicateRecordTest, ARecordLockedElsewhereIsPassedBy) {
  // A second handle in this same process holds byte 0 of the record. While it does, lookups answer
  // not found and recording leaves the file alone, so 6 is never stored.
  RecordReply(t.door.term, t.door.session.startDir, 5);
  platform::FileHandle other;
  ASSERT_EQ(t.fs->Open(t.dir / "brimdupe.dat", platform::kModeReadWrite, other), 0);
  ASSERT_EQ(t.fs->LockRegion(other, 0, 1), 0);
  EXPECT_FALSE(ReplyOnRecord(t.door.term, t.door.session.startDir, 5));
  RecordReply(t.door.term, t.door.session.startDir, 6);
  t.fs->UnlockRegion(other, 0, 1);
  t.fs->Close(other);
  EXPECT_TRUE(ReplyOnRecord(t.door.term, t.door.session.startDir, 5));
  EXPECT_FALSE(ReplyOnRecord(t.door.term, t.door.session.startDir, 6));
}

}  // namespace
}  // namespace brim::test
