// A door with a BBS of real message areas for the area menu tests: Squish
// and Fido bases in the test directory, written through the stores' own
// interface, the classes "Normal" (level 10) and "Sysop" (level 100), and a
// caller of level 10 whose lastread slot is 3.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "bbs/open_area.h"
#include "door/runtime_fixture.h"
#include "msgbase/message_base.h"
#include "session/door_areas.h"
#include "support/sample_door.h"

namespace brim::test {

class MenuTest : public ::testing::Test {
 protected:
  MenuTest() {
    StartCall(t);
    LoadSampleClasses(t, {{10, "Normal"}, {100, "Sysop"}});
    sample::SampleLastUser user;
    user.name = "Joe Caller";
    user.lastReadSlot = 3;
    SetSampleLastUser(t, user);
    t.door.user.level = 10;
  }

  // An area "AREA<n>" described as "Area <n>" over a new, empty base.
  sample::SampleArea NewArea(int n, bool fido = false, const std::string& access = "Normal") {
    const std::string path = t.dir / ("msg/a" + std::to_string(n));
    auto base = MakeBase(t.door.store, (fido ? "F" : "S") + path);
    if (!base->BaseExists()) {
      EXPECT_EQ(base->CreateBase(0, 0), Error{});
    }
    CloseAndDispose(base);
    sample::SampleArea a = SampleAreaAt("AREA" + std::to_string(n), path, fido, access);
    a.description = "Area " + std::to_string(n);
    return a;
  }

  // Areas 1 to `count`, Squish, open to the caller.
  void MakeAreas(int count) {
    std::vector<sample::SampleArea> areas;
    for (int n = 1; n <= count; ++n) areas.push_back(NewArea(n));
    LoadSampleAreas(t, areas);
  }

  // Posts `count` messages into the base of `area`, then deletes the
  // messages numbered in `deleted`.
  void Post(const sample::SampleArea& area, int count, const std::vector<int32_t>& deleted = {}) {
    auto base = OpenExistingBase(t.door.store, (area.baseType == 1 ? "F" : "S") + area.path);
    ASSERT_NE(base, nullptr);
    for (int i = 0; i < count; ++i) {
      base->BeginNewMessage();
      sample::FillNewMessage(*base, {.from = "Sysop", .to = "All", .subject = "Hi", .date = "03-05-00",
                                     .time = "12:00", .text = "Hello\r"});
      ASSERT_EQ(base->CommitMessage(), Error{});
    }
    for (int32_t number : deleted) {
      base->SeekFrom(number);
      ASSERT_TRUE(base->AtMessage());
      ASSERT_EQ(base->MessageNumber(), number);
      base->DeleteMessage();
    }
    CloseAndDispose(base);
  }

  void SetLastRead(int n, int32_t value) {
    ASSERT_TRUE(OpenArea(t.door.store, t.door.debug, t.door.areas, n, t.door.open));
    StoreAreaLastRead(t.door.open, t.door.lastUser, value);
  }
  int32_t LastRead(int n) {
    EXPECT_TRUE(OpenArea(t.door.store, t.door.debug, t.door.areas, n, t.door.open));
    return AreaLastRead(t.door.open, t.door.lastUser);
  }

  // The access rules for the test caller, as the session builds them.
  AccessRules Rules() const { return AccessRulesOf(t.door); }

  // The selection's first slots.
  std::vector<int> Slots(size_t count = 4) const {
    return std::vector<int>(t.door.user.areas.begin(), t.door.user.areas.begin() + count);
  }
  std::string Row(int row) const { return t.door.term.screen.RowText(row); }

  TestDoor t;
};

}  // namespace brim::test
