/*
 * Tests reading the per-node last-user record: five fields at fixed offsets, and a file name built
 * from the node number. A short file leaves the rest zero, and a missing file ends the door with
 * level 255. Key letters map to key word bits, and the open uses the configured read mode. Each
 * test writes a record with LastUserFile, points LastUserPath at it and reads it for the node.
 */
#include "bbs/last_user.h"

#include <gtest/gtest.h>

#include "bbs_test_support.h"

namespace brim {
namespace {

using test::Bytes;

// name at 0, location at 36, alias at 72 (36 bytes each), lastread slot at
// 108, key word at 196; 460 bytes in all.
std::string LastUserFile(const std::string& name, const std::string& location,
                         const std::string& alias, uint16_t slot, uint32_t keys) {
  // The image starts as 460 zero bytes, so each text shorter than its 36-byte field is followed by
  // zeros.
  Bytes b(460);
  b.Text(0, name).Text(36, location).Text(72, alias).U16(108, slot).U32(196, keys);
  return b.str();
}

TEST(LastUser, ReadsTheFiveFields) {
  test::TestDoor t;
  t.door.config.LastUserPath = t.dir.path();
  // 513 is 0x0201, and 0x80000101 sets bits 0, 8 and 31. So both bytes of the slot and bytes 0, 1
  // and 3 of the key word are checked.
  t.dir.Write("lastus01.bbs", LastUserFile("Jane Caller", "Springfield", "Janie", 513,
                                           0x80000101));
  test::StartTrace(t.door);
  ReadLastUser(t.door.term, t.door.config, 1, t.door.lastUser);
  EXPECT_EQ(LastUserName(t.door.lastUser), "Jane Caller");
  EXPECT_EQ(LastUserLocation(t.door.lastUser), "Springfield");
  EXPECT_EQ(LastUserAlias(t.door.lastUser), "Janie");
  EXPECT_EQ(LastUserLastReadSlot(t.door.lastUser), 513);
  EXPECT_EQ(LastUserKeyWord(t.door.lastUser), 0x80000101u);
  // The second line comes only after a successful read; the missing-file test sees the first line
  // alone.
  EXPECT_EQ(test::TraceLines(t),
            (std::vector<std::string>{"readlastuser", "lastuser file reset"}));
}

TEST(LastUser, FileNameCarriesTheNodeWithAtLeastTwoDigits) {
  struct Case {
    uint16_t node;
    const char* file;
  };
  for (const Case c : {Case{1, "lastus01.bbs"}, Case{12, "lastus12.bbs"},
                       Case{123, "lastus123.bbs"}}) {
    SCOPED_TRACE(c.node);
    test::TestDoor t;
    t.door.config.LastUserPath = t.dir / "bbs";
    // Node 1 becomes 01 and 123 stays three digits. A backslash joins the directory and the name.
    EXPECT_EQ(LastUserFileName(t.door.config.LastUserPath, c.node), t.dir / "bbs" + "\\" + c.file);
    t.dir.MakeDir("bbs");
    t.dir.Write(std::string("bbs/") + c.file,
                LastUserFile("Node " + std::to_string(c.node), "", "", 0, 0));
    ReadLastUser(t.door.term, t.door.config, c.node, t.door.lastUser);
    EXPECT_EQ(LastUserName(t.door.lastUser), "Node " + std::to_string(c.node));
  }
  test::TestDoor t;
  // With LastUserPath empty, the name starts with the backslash alone.
  EXPECT_EQ(LastUserFileName(t.door.config.LastUserPath, 3), "\\lastus03.bbs");  // the root of the current drive
}

TEST(LastUser, AShortFileLeavesTheRestZero) {
  test::TestDoor t;
  t.door.config.LastUserPath = t.dir.path();
  // Filled with 0xFF first, so the zeros checked below prove the reader cleared bytes 100 to 459
  // rather than leaving them.
  t.door.lastUser.bytes.fill(0xFF);
  t.dir.Write("lastus02.bbs", LastUserFile("Bob", "Shelbyville", "Bobby", 7, 1).substr(0, 100));
  ReadLastUser(t.door.term, t.door.config, 2, t.door.lastUser);
  EXPECT_EQ(LastUserName(t.door.lastUser), "Bob");
  EXPECT_EQ(LastUserLocation(t.door.lastUser), "Shelbyville");
  EXPECT_EQ(LastUserAlias(t.door.lastUser), "Bobby");
  EXPECT_EQ(LastUserLastReadSlot(t.door.lastUser), 0);
  EXPECT_EQ(LastUserKeyWord(t.door.lastUser), 0u);
}

TEST(LastUser, MissingFileStopsTheDoor) {
  test::TestDoor t;
  t.door.config.LastUserPath = t.dir.path();
  test::StartTrace(t.door);
  EXPECT_EQ(test::ExitCodeOf([&] { ReadLastUser(t.door.term, t.door.config, 7, t.door.lastUser); }), 255);
  EXPECT_NE(test::ErrorLogText(t).find("IO error on lastus07.bbs\r\nExiting At ErrorLevel 255\r\n"),
            std::string::npos);
  EXPECT_EQ(test::TraceLines(t), std::vector<std::string>{"readlastuser"});
}

TEST(LastUser, KeyLettersFollowTheKeyWordBits) {
  test::TestDoor t;
  t.door.config.LastUserPath = t.dir.path();
  t.dir.Write("lastus01.bbs", LastUserFile("K", "", "", 0, 0x80000101));
  ReadLastUser(t.door.term, t.door.config, 1, t.door.lastUser);
  struct Case {
    char key;
    bool held;
  };
  // The cases fit digits 1 to 8 on bits 0 to 7 and letters A to X on bits 8 to 31. X is 8 + 23 =
  // bit 31, while B (bit 9) and W (bit 30) are clear.
  for (const Case c : {Case{'1', true}, Case{'2', false}, Case{'8', false}, Case{'A', true},
                       Case{'B', false}, Case{'X', true}, Case{'W', false}, Case{'a', false},
                       Case{'x', false}, Case{'9', false}, Case{'\0', false}, Case{'!', false}}) {
    SCOPED_TRACE(c.key);
    EXPECT_EQ(LastUserHoldsKey(t.door.lastUser, c.key), c.held);
  }
}

TEST(LastUser, OpensInReadModeRetrying) {
  test::RecordingDoor f;
  f.door.config.LastUserPath = f.base.dir.path();
  f.base.dir.Write("lastus01.bbs", LastUserFile("Jane", "", "", 0, 0));
  f.door.config.ReadMode = 0x40;
  // With denyNext at 999 the name is still read, and the last Open used ReadMode 0x40.
  f.fs.denyNext = 999;
  ReadLastUser(f.door.term, f.door.config, 1, f.door.lastUser);
  EXPECT_EQ(LastUserName(f.door.lastUser), "Jane");
  EXPECT_EQ(f.fs.modes.back(), 0x40);
}

}  // namespace
}  // namespace brim
