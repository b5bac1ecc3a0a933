#include "bbs/user_settings.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/door_loaders.h"
#include "support/faulty_file_system.h"
#include "support/le_fields.h"
#include "support/test_door.h"

namespace brim {
namespace {

// A record laid out by hand, field by field at its offset.
std::string Record(const std::string& name, const std::string& alias, int16_t level = 10,
                   std::initializer_list<int16_t> areas = {}, uint8_t protocol = 0) {
  std::string r(500, '\0');
  r[0] = static_cast<char>(name.size());
  r.replace(1, name.size(), name);
  r[41] = static_cast<char>(alias.size());
  r.replace(42, alias.size(), alias);
  test::PutLe(r, 82, static_cast<uint16_t>(level), 2);
  size_t at = 88;
  for (int16_t a : areas) {
    test::PutLe(r, at, static_cast<uint16_t>(a), 2);
    at += 2;
  }
  r[492] = static_cast<char>(protocol);
  return r;
}

constexpr int32_t kFakeNow = 952257600;  // the test clock: 5 March 2000, 12:00

void Prepare(Door& door, const std::string& name, const std::string& alias, int16_t level = 50) {
  door.user = UserSettings{};
  door.user.name = name;
  door.user.alias = alias;
  door.user.level = level;
}

TEST(UserRecord, EncodesEveryFieldAtItsOffset) {
  UserSettings u;
  u.name = "Jane Caller";
  u.alias = "Janie";
  u.level = -2;
  u.lastDate = 0x01020304;
  u.areas[0] = 7;
  u.areas[199] = 0x1234;
  u.archiver = 4;
  u.protocol = 2;
  u.includeLatest = true;
  u.includeNewFiles = true;

  std::string want(500, '\0');
  want.replace(0, 12, "\x0BJane Caller");
  want.replace(41, 6, "\x05Janie");
  want.replace(82, 2, "\xFE\xFF");
  want.replace(84, 4, "\x04\x03\x02\x01");
  want.replace(88, 2, "\x07\x00", 2);
  want.replace(486, 2, "\x34\x12");
  want.replace(488, 4, "\x04\x00\x00\x00", 4);
  want.replace(492, 4, "\x02\x00\x00\x00", 4);
  want.replace(496, 4, "\x00\x01\x00\x01", 4);

  const UserRecord r = EncodeUserSettings(u);
  EXPECT_EQ(std::string(r.begin(), r.end()), want);
  const UserSettings back = DecodeUserSettings(r);
  EXPECT_EQ(EncodeUserSettings(back), r);
}

// The packet format rides in byte 489, the archiver field's second byte;
// the archiver the door reads from the field stays what it was.
TEST(UserRecord, PacketFormatInTheArchiverFieldsSecondByte) {
  UserSettings u;
  u.archiver = 2;
  u.qwkPackets = true;
  const UserRecord r = EncodeUserSettings(u);
  EXPECT_EQ(std::string(r.begin() + 488, r.begin() + 492), std::string("\x02\x01\x00\x00", 4));
  const UserSettings back = DecodeUserSettings(r);
  EXPECT_EQ(back.archiver, 2);
  EXPECT_TRUE(back.qwkPackets);

  UserRecord old = r;
  old[489] = 0;  // a record of an earlier door: Blue Wave
  EXPECT_FALSE(DecodeUserSettings(old).qwkPackets);
  EXPECT_EQ(DecodeUserSettings(old).archiver, 2);
}

TEST(UserRecord, LongNamesAreCutAndBadLengthBytesHeld) {
  UserSettings u;
  u.name = std::string(60, 'n');
  const UserRecord r = EncodeUserSettings(u);
  EXPECT_EQ(r[0], 40);
  EXPECT_EQ(r[41], 0);  // the name never runs into the alias

  UserRecord garbage;
  garbage.fill(0xEE);  // length bytes of 238
  const UserSettings d = DecodeUserSettings(garbage);
  EXPECT_EQ(d.name, std::string(40, '\xEE'));
  EXPECT_EQ(d.alias, std::string(40, '\xEE'));
  EXPECT_TRUE(d.includeWelcome);
}

class UserFileTest : public ::testing::Test {
 protected:
  std::string File() const { return t.dir.Read("brimuser.dat"); }
  test::TestDoor t;
};

TEST_F(UserFileTest, FirstCallerCreatesTheFileWithAreaOne) {
  Prepare(t.door, "Sysop", "");
  test::LoadSettings(t.door);
  EXPECT_EQ(t.door.user.areas[0], 1);
  EXPECT_EQ(t.door.user.lastDate, kFakeNow);
  const std::string file = File();
  ASSERT_EQ(file.size(), 500u);
  EXPECT_EQ(file.substr(0, 6), "\x05Sysop");
  EXPECT_EQ(file.substr(88, 4), std::string("\x01\x00\x00\x00", 4));
  EXPECT_EQ(t.door.session.userRecordIndex, 0);
  EXPECT_EQ(t.clock.ElapsedMs(), 0);  // nothing to wait for when there is no file
}

TEST_F(UserFileTest, LaterNewCallerIsAppendedWithoutAreas) {
  t.dir.Write("brimuser.dat", Record("Sysop", "", 100, {1, 2}));
  Prepare(t.door, "Jane Caller", "Janie", 30);
  test::LoadSettings(t.door);
  EXPECT_EQ(t.door.user.name, "Jane Caller");
  EXPECT_EQ(t.door.user.areas[0], 0);
  const std::string file = File();
  ASSERT_EQ(file.size(), 1000u);
  EXPECT_EQ(file.substr(0, 500), Record("Sysop", "", 100, {1, 2}));
  const UserSettings added = DecodeUserSettings(
      std::span<const uint8_t, 500>(reinterpret_cast<const uint8_t*>(file.data()) + 500, 500));
  EXPECT_EQ(added.alias, "Janie");
  EXPECT_EQ(added.level, 30);
  EXPECT_EQ(added.lastDate, kFakeNow);
  EXPECT_EQ(t.door.session.userRecordIndex, 1);
}

TEST_F(UserFileTest, MatchByNameOrAliasBringsBackTheStoredRecord) {
  struct Case {
    const char* what;
    std::string name, alias;
    int wantRecord;  // which stored record comes back; -1: a new one
  } cases[] = {
      {"alias, real name changed", "New Name", "JANIE", 1},
      {"name, other case", "bob reader", "Robert", 2},
      {"remote caller without a real name, by alias", "", "remote one", 3},
      {"another remote caller without a real name", "", "Remote Two", -1},
      {"an empty alias matches no empty alias", "Someone Local", "", -1},
      {"nobody", "Night Owl", "Owl", -1},
  };
  const std::string stored = Record("Sysop", "Boss", 100, {1}) +
                             Record("Old Name", "Janie", 20, {3, 5}, 1) +
                             Record("Bob Reader", "", 30, {4}) +
                             Record("", "Remote One", 40, {6});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    test::TestDoor d;
    d.dir.Write("brimuser.dat", stored);
    Prepare(d.door, c.name, c.alias, 99);
    test::LoadSettings(d.door);
    if (c.wantRecord < 0) {
      EXPECT_EQ(d.door.user.name, c.name);
      EXPECT_EQ(d.dir.Read("brimuser.dat").size(), stored.size() + 500);
      continue;
    }
    EXPECT_EQ(d.door.session.userRecordIndex, c.wantRecord);
    EXPECT_EQ(EncodeUserSettings(d.door.user)[0], static_cast<uint8_t>(stored[500 * c.wantRecord]));
    EXPECT_NE(d.door.user.level, 99);  // the stored level, not the caller's
    EXPECT_EQ(d.dir.Read("brimuser.dat"), stored);
  }
}

TEST_F(UserFileTest, AliasMatchKeepsOldNameAndLevel) {
  t.dir.Write("brimuser.dat", Record("Old Name", "Janie", 20, {3, 5}, 1));
  Prepare(t.door, "New Name", "janie", 60);
  test::LoadSettings(t.door);
  EXPECT_EQ(t.door.user.name, "Old Name");
  EXPECT_EQ(t.door.user.level, 20);
  EXPECT_EQ(t.door.user.areas[1], 5);
  EXPECT_EQ(t.door.user.protocol, 1);
}

TEST_F(UserFileTest, AnExistingFileOutOfReachIsNeverEmptiedNorSavedOver) {
  test::FaultyDoor f;
  const std::string stored = Record("Sysop", "", 100, {1, 2, 3});
  f.base.dir.Write("brimuser.dat", stored);
  f.fs.denyNext = 100;  // every attempt of the start-up
  Prepare(f.door, "Sysop", "");
  test::LoadSettings(f.door);
  EXPECT_EQ(f.base.dir.Read("brimuser.dat"), stored);
  EXPECT_EQ(f.door.user.areas[0], 0);  // the prepared record, not area 1
  EXPECT_EQ(f.base.clock.ElapsedMs(), 99 * 10);

  // Reachable again at the end: the unseen record keeps its settings.
  f.door.user.protocol = 2;
  test::SaveSettings(f.door);
  EXPECT_EQ(f.base.dir.Read("brimuser.dat"), stored);
}

TEST_F(UserFileTest, OnlyWholeRecordsCount) {
  // The caller's record would be at 500, but only 200 bytes of it are there.
  const std::string broken = Record("Bob Reader", "Bob").substr(0, 200);
  t.dir.Write("brimuser.dat", Record("Sysop", "", 100, {1}) + broken);
  Prepare(t.door, "Bob Reader", "Bob", 30);
  test::LoadSettings(t.door);
  EXPECT_EQ(t.door.user.level, 30);  // a new record, not the broken one
  const std::string file = File();
  ASSERT_EQ(file.size(), 1000u);  // the new record replaces the broken tail
  EXPECT_EQ(file.substr(0, 500), Record("Sysop", "", 100, {1}));
  EXPECT_EQ(t.door.session.userRecordIndex, 1);

  t.door.user.areas[0] = 9;
  test::SaveSettings(t.door);
  EXPECT_EQ(File().size(), 1000u);
  EXPECT_EQ(static_cast<uint8_t>(File()[588]), 9);
}

TEST_F(UserFileTest, SaveWritesOverTheLoadedRecordOnly) {
  // Two callers with the same real name: the second is loaded by alias,
  // and its stored name would match the first record too.
  const std::string first = Record("Pat", "Alpha", 10, {1});
  t.dir.Write("brimuser.dat", first + Record("Pat", "Beta", 20, {2}));
  Prepare(t.door, "Chris", "Beta", 20);
  test::LoadSettings(t.door);
  ASSERT_EQ(t.door.session.userRecordIndex, 1);
  t.door.user.areas[0] = 7;
  t.door.user.archiver = 4;
  test::SaveSettings(t.door);
  const std::string file = File();
  ASSERT_EQ(file.size(), 1000u);
  EXPECT_EQ(file.substr(0, 500), first);
  EXPECT_EQ(static_cast<uint8_t>(file[588]), 7);
  EXPECT_EQ(static_cast<uint8_t>(file[988]), 4);
}

TEST_F(UserFileTest, SaveRoundTripsAndNeedsTheFile) {
  Prepare(t.door, "Sysop", "");
  test::LoadSettings(t.door);
  t.door.user.protocol = 1;
  t.door.user.includeLogoff = true;
  test::SaveSettings(t.door);
  Prepare(t.door, "SYSOP", "x");
  test::LoadSettings(t.door);
  EXPECT_EQ(t.door.user.protocol, 1);
  EXPECT_TRUE(t.door.user.includeLogoff);
  EXPECT_EQ(File().size(), 500u);

  // Gone by the end of the session: nothing is made anew.
  std::filesystem::remove(t.dir / "brimuser.dat");
  test::SaveSettings(t.door);
  EXPECT_FALSE(t.dir.Exists("brimuser.dat"));
}

}  // namespace
}  // namespace brim
