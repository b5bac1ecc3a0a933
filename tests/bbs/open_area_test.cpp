/*
 * Tests OpenArea, which closes the current base and opens the numbered area, keeping its number,
 * count, highest and tag. It traces a line when an open or close fails. SetUp builds two Squish
 * bases and a table that also holds a division marker, a Squish area without an index, and Fido
 * areas with and without a directory. The caller's lastread slot is 7.
 */
#include "bbs/open_area.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "door/debug_trace.h"
#include "msgbase/fido_base.h"
#include "msgbase/squish_base.h"
#include "msgbase/squish_fixture.h"
#include "msgbase/text_only_base.h"
#include "session/door_trace.h"
#include "support/sample_door.h"

namespace brim::test {
namespace {

class OpenAreaTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Three posts, then deleting number 3, leave a count of 2 and a highest of 3.
    for (const char* name : {"general", "other"}) {
      SquishBase b(t.door.store);
      b.SetBasePath(t.dir / (std::string("msg/") + name));
      ASSERT_EQ(b.CreateBase(0, 0), Error{});
      ASSERT_EQ(b.OpenBase(), Error{});
      for (int i = 0; i < 3; ++i) ASSERT_EQ(PostMessage(b), Error{});
      b.SeekFrom(3);
      b.DeleteMessage();
    }
    // Area numbers 1 to 6 are GENERAL, the marker, OTHER, NOINDEX, FIDO and FIDOHERE.
    LoadSampleAreas(t, {SampleAreaAt("GENERAL", t.dir / "msg/general"),
                        sample::DivisionMarker("Echoes", true),
                        SampleAreaAt("OTHER", t.dir / "msg/other"),
                        SampleAreaAt("NOINDEX", t.dir / "msg/noindex"),
                        SampleAreaAt("FIDO", t.dir / "msg/nowhere", true),
                        SampleAreaAt("FIDOHERE", t.dir / "msg/fido", true)});
    t.dir.MakeDir("msg/fido");
    sample::SampleLastUser user;
    user.name = "Joe Caller";
    // Slot 7 puts this caller's Squish lastread at byte 28 (7 times 4) and the Fido one at byte 14
    // (7 times 2).
    user.lastReadSlot = 7;
    SetSampleLastUser(t, user);
    // NOINDEX gets a data file but no index, so opening area 4 fails.
    t.dir.Write("msg/noindex.SQD", t.dir.Read("msg/general.SQD"));
    t.door.config.Debug = true;
    OpenDebugTrace(t.door);
  }
  std::string Trace() {
    // Closes the trace before reading it, so each test calls Trace once, after the steps it
    // checks.
    CloseDebugTrace(t.door);
    return t.dir.Read("debug.txt");
  }

  TestDoor t;
};

TEST_F(OpenAreaTest, OpensASquishAreaAndKeepsItsValues) {
  ASSERT_TRUE(OpenArea(t.door.store, t.door.debug, t.door.areas, 1, t.door.open));
  EXPECT_EQ(t.door.open.currentArea, 1);
  EXPECT_EQ(t.door.open.areaMessageCount, 2);
  EXPECT_EQ(t.door.open.areaHighest, 3);
  EXPECT_EQ(t.door.open.areaTag, "GENERAL");
  ASSERT_NE(dynamic_cast<SquishBase*>(t.door.open.currentBase.get()), nullptr);

  // The same area again: closed and opened anew, so its values are read
  // afresh.
  SquishBase other(t.door.store);
  other.SetBasePath(t.dir / "msg/general");
  ASSERT_EQ(other.OpenBase(), Error{});
  ASSERT_EQ(PostMessage(other), Error{});
  ASSERT_TRUE(OpenArea(t.door.store, t.door.debug, t.door.areas, 1, t.door.open));
  EXPECT_EQ(t.door.open.areaMessageCount, 3);
  EXPECT_EQ(t.door.open.areaHighest, 4);
  EXPECT_EQ(Trace().find("Problem"), std::string::npos);
}

TEST_F(OpenAreaTest, NumbersThatAreNoAreaChangeNothing) {
  ASSERT_TRUE(OpenArea(t.door.store, t.door.debug, t.door.areas, 3, t.door.open));
  const MessageBase* open = t.door.open.currentBase.get();
  for (int n : {7, 0, -1, 2}) {  // beyond the table, none, a division marker
    EXPECT_FALSE(OpenArea(t.door.store, t.door.debug, t.door.areas, n, t.door.open)) << n;
    // The base is the same object, so a refused number closes nothing.
    EXPECT_EQ(t.door.open.currentBase.get(), open);
    EXPECT_EQ(t.door.open.currentArea, 3);
    EXPECT_EQ(t.door.open.areaTag, "OTHER");
  }
}

TEST_F(OpenAreaTest, FailedOpensLeaveNoBaseAndSayWhy) {
  ASSERT_TRUE(OpenArea(t.door.store, t.door.debug, t.door.areas, 1, t.door.open));
  EXPECT_FALSE(OpenArea(t.door.store, t.door.debug, t.door.areas, 4, t.door.open));  // a Squish area without its index file
  EXPECT_EQ(t.door.open.currentBase, nullptr);
  // The failed open leaves no base, yet currentArea keeps 1, the last area opened.
  EXPECT_EQ(t.door.open.currentArea, 1);
  EXPECT_FALSE(OpenArea(t.door.store, t.door.debug, t.door.areas, 5, t.door.open));  // a Fido area whose directory is missing
  EXPECT_EQ(t.door.open.currentBase, nullptr);
  EXPECT_EQ(Trace(), "Problem opening Squish area\r\nProblem opening Fido area\r\n");
}

TEST_F(OpenAreaTest, ACloseThatFailsIsTraced) {
  auto failing = std::make_unique<TextOnlyBase>("");
  failing->closeResult = Error::File(6);
  t.door.open.currentBase = std::move(failing);
  // The close of the old base fails, yet area 3 still opens. The traced number is 3, the one
  // passed to this call.
  ASSERT_TRUE(OpenArea(t.door.store, t.door.debug, t.door.areas, 3, t.door.open));
  EXPECT_EQ(Trace(), "Problem closing base #3\r\n");
}

TEST_F(OpenAreaTest, LastReadOfTheCallersSlot) {
  ASSERT_TRUE(OpenArea(t.door.store, t.door.debug, t.door.areas, 1, t.door.open));
  EXPECT_EQ(AreaLastRead(t.door.open, t.door.lastUser), 0);
  StoreAreaLastRead(t.door.open, t.door.lastUser, 1234);
  const std::string l = t.dir.Read("msg/general.SQL");
  // The .SQL file grows to 32 bytes, eight 4-byte entries, to reach slot 7 at byte 28.
  ASSERT_EQ(l.size(), 32u);
  EXPECT_EQ(U32At(l, 28), 1234u);
  EXPECT_EQ(AreaLastRead(t.door.open, t.door.lastUser), 1234);
  ASSERT_TRUE(OpenArea(t.door.store, t.door.debug, t.door.areas, 3, t.door.open));
  // Area 3 has its own lastread file, which was never written, so it reads 0.
  EXPECT_EQ(AreaLastRead(t.door.open, t.door.lastUser), 0);
}

TEST_F(OpenAreaTest, FidoAreaAndItsLastReadFile) {
  ASSERT_TRUE(OpenArea(t.door.store, t.door.debug, t.door.areas, 6, t.door.open));
  ASSERT_NE(dynamic_cast<FidoBase*>(t.door.open.currentBase.get()), nullptr);
  EXPECT_EQ(t.door.open.areaTag, "FIDOHERE");
  EXPECT_EQ(t.door.open.areaMessageCount, 0);
  EXPECT_EQ(AreaLastRead(t.door.open, t.door.lastUser), 0);
  StoreAreaLastRead(t.door.open, t.door.lastUser, 1234);
  const std::string l = t.dir.Read("msg/fido/LastRead");
  // Eight 2-byte entries: the first seven are zero, and slot 7's entry is at byte 14.
  ASSERT_EQ(l.size(), 16u);
  EXPECT_EQ(l.substr(0, 14), std::string(14, '\0'));
  EXPECT_EQ(U16At(l, 14), 1234);
  EXPECT_EQ(AreaLastRead(t.door.open, t.door.lastUser), 1234);
}

TEST(MakeBase, TheFirstCharacterNamesTheStore) {
  TestDoor t;
  // S or s selects Squish and f selects Fido; another letter or an empty path gives null.
  EXPECT_NE(dynamic_cast<SquishBase*>(MakeBase(t.door.store, "S" + (t.dir / "a")).get()), nullptr);
  auto lower = MakeBase(t.door.store, "s" + (t.dir / "b.sqd"));
  ASSERT_NE(dynamic_cast<SquishBase*>(lower.get()), nullptr);
  // A trailing .sqd is dropped from the base name.
  EXPECT_EQ(static_cast<SquishBase*>(lower.get())->BaseName(), t.dir / "b");
  EXPECT_NE(dynamic_cast<FidoBase*>(MakeBase(t.door.store, "f" + (t.dir / "c")).get()), nullptr);
  EXPECT_EQ(MakeBase(t.door.store, "X" + (t.dir / "a")), nullptr);
  EXPECT_EQ(MakeBase(t.door.store, ""), nullptr);
  std::unique_ptr<MessageBase> none;
  // An empty pointer gives false, and a missing Squish base opens to null.
  EXPECT_FALSE(CloseAndDispose(none));
  EXPECT_EQ(OpenExistingBase(t.door.store, "S" + (t.dir / "missing")), nullptr);
}

}  // namespace
}  // namespace brim::test
