/*
 * Checks the area access decision from end to end: each case opens one of thirteen sample areas,
 * runs the access check for a given caller level, and then compares the verdict with the debug
 * trace and the activity log. SetUp gives every area except NOBASE a Squish base and writes the
 * barricade files it names. It also loads five classes from Twit (0) to Sysop (100) and opens the
 * debug trace, which Trace closes, so each test reads the trace only once. The cases cover class
 * levels, the sysop rule, keys with negation, and barricade files that grant, raise, lower or name
 * unknown classes.
 */
#include "bbs/access_check.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bbs/open_area.h"
#include "door/debug_trace.h"
#include "msgbase/squish_base.h"
#include "session/door_areas.h"
#include "session/door_trace.h"
#include "support/sample_door.h"

namespace brim::test {
namespace {

// The area opens and the caller passes its access check, as every caller of
// the check asks it.
bool OpenAndCheck(Door& door, int16_t level, int area) {
  // Short-circuits, so an area that cannot be opened (NOBASE has no base) never reaches the access
  // check and is refused even to the sysop.
  return OpenArea(door.store, door.debug, door.areas, area, door.open) &&
         CheckAreaAccess(door.term, AccessRulesOf(door), level, area);
}

// Keys 1 and 2 are the two lowest bits and key A is bit 8; the NegatedKeyHeld case relies on this,
// because holding bit 8 is refused by "Normal/!A".
constexpr uint32_t kKey1 = 1u << 0, kKey2 = 1u << 1, kKeyA = 1u << 8;

// One sample area: its tag, its access string, and an optional barricade file with the text to
// write into it.
struct AreaSpec {
  const char* tag;
  const char* access;
  // A barricade that is named but has no text (MISSING) is a file that never gets written.
  const char* barricade;  // file name; nullptr for none
  const char* barricadeText;
};

// Area n is kAreas[n - 1]; each has a Squish base but NOBASE.
const std::vector<AreaSpec> kAreas = {
    {"NORMAL", "Normal", nullptr, nullptr},
    {"NOCLASS", "Nobody", nullptr, nullptr},
    {"KEYED", "Privil/1", nullptr, nullptr},
    {"NOTA", "Normal/!A", nullptr, nullptr},
    {"ONENOT2", "normal/1!2", nullptr, nullptr},
    {"BANGALL", "Sysop", "bangall.bar", "!ALL\r\n!Somebody Twit\r\n"},
    {"XALL", "Sysop", "xall.bar", "xAll\r\n"},
    {"LETTER", "Sysop", "letter.bar", "Joe_Caller Normal\r\n"},
    {"MISSING", "Sysop/1", "missing.bar", nullptr},
    {"RAISED", "Privil", "raised.bar", "!Somebody_Else Sysop\n!joe_caller  privil \n"},
    {"LOWERED", "Normal", "lowered.bar", "\r\n!JC Limited\r\n"},
    {"UNKNOWNCLASS", "Normal", "unknown.bar", "!JC Twit\r!JC Nosuch\r"},
    {"NOBASE", "Normal", nullptr, nullptr},
};

// The case's keys become the last user's key mask, barricades and checkKeys set the matching
// config switches, and sysop raises the caller to SysSec.
struct AccessCase {
  const char* name;
  int area;
  int16_t level;
  uint32_t keys;
  bool barricades, checkKeys, sysop;
  bool expected;
  const char* traceLine;  // the start of a debug-trace line; "" for none
  const char* logLine;    // a line the activity log must hold; "" for none
};

// Each test gets a fresh TestDoor, so the barricade files, bases and trace of one case never reach
// another case.
class AccessCheckTest : public ::testing::TestWithParam<AccessCase> {
 protected:
  void SetUp() override {
    std::vector<sample::SampleArea> areas;
    for (const AreaSpec& s : kAreas) {
      // Each base lives under msg/<tag> in the test directory.
      sample::SampleArea a = SampleAreaAt(s.tag, t.dir / (std::string("msg/") + s.tag));
      a.access = s.access;
      if (s.barricade) a.barricade = t.dir / s.barricade;
      if (s.barricadeText) t.dir.Write(s.barricade, s.barricadeText);
      // NOBASE is left without a base so that its open fails.
      if (std::string(s.tag) != "NOBASE") {
        SquishBase b(t.door.store);
        b.SetBasePath(a.path);
        ASSERT_EQ(b.CreateBase(0, 0), Error{});
      }
      areas.push_back(a);
    }
    LoadSampleAreas(t, areas);
    LoadSampleClasses(t, {{0, "Twit"}, {5, "Limited"}, {10, "Normal"}, {50, "Privil"},
                          {100, "Sysop"}});
    t.door.user.name = "Joe Caller";
    t.door.user.alias = "JC";
    // An empty log path with the file name "act" puts the activity log in the test directory as
    // act1.LOG, which Log reads.
    t.door.config.LogPath = "";
    t.door.config.LogFile = "act";
    // A caller at level 20 is below SysSec 200, so only the sysop cases get the sysop access.
    t.door.config.SysSec = 200;
    t.door.caller.securityLevel = 20;
    t.door.config.Debug = true;
    OpenDebugTrace(t.door);
  }
  // Closes the trace before reading debug.txt, so it can be called only once per test.
  std::string Trace() {
    CloseDebugTrace(t.door);
    return t.dir.Read("debug.txt");
  }
  // Empty when no log entry was ever written.
  std::string Log() { return t.dir.Exists("act1.LOG") ? t.dir.Read("act1.LOG") : ""; }

  TestDoor t;
};

TEST_P(AccessCheckTest, Decides) {
  const AccessCase& c = GetParam();
  sample::SampleLastUser user;
  user.keys = c.keys;
  SetSampleLastUser(t, user);
  t.door.config.CheckBarricades = c.barricades;
  t.door.config.CheckKeys = c.checkKeys;
  // Reaching SysSec is what makes the caller the sysop here.
  if (c.sysop) t.door.caller.securityLevel = 200;
  EXPECT_EQ(OpenAndCheck(t.door, c.level, c.area), c.expected);
  // The leading newline lets a search for "\n" + traceLine match only at the start of a line, the
  // first line included.
  const std::string trace = "\n" + Trace();
  if (*c.traceLine) {
    EXPECT_NE(trace.find("\n" + std::string(c.traceLine)), std::string::npos) << trace;
  }
  const std::string log = Log();
  if (*c.logLine) {
    // Each activity log entry follows "% " and ends with CRLF, so the whole entry must match.
    EXPECT_NE(log.find("% " + std::string(c.logLine) + "\r\n"), std::string::npos) << log;
  }
  // A granted check must leave the open-area state on that area with a live base.
  if (c.expected) {
    EXPECT_EQ(t.door.open.currentArea, c.area);
    EXPECT_EQ(t.door.open.areaTag, kAreas[c.area - 1].tag);
    EXPECT_NE(t.door.open.currentBase, nullptr);
  }
}

// For example, area 1 needs Normal (level 10), so level 10 passes and level 9 fails.
// MissingBarricadeSkipsKeys passes area 9 ("Sysop/1") at level 0 with no keys, because a missing
// barricade file ends the check.
INSTANTIATE_TEST_SUITE_P(
    Areas, AccessCheckTest,
    ::testing::Values(
        AccessCase{"ClassLevelReached", 1, 10, 0, false, false, false, true, "given Normal access ", ""},
        AccessCase{"ClassLevelMissed", 1, 9, 0, false, false, false, false, "", ""},
        AccessCase{"NoSuchClass", 2, 1000, 0, false, false, false, false,
                   "could not find priv string to match (keys?"
                   "?)", ""},
        AccessCase{"SysopWhateverTheClass", 2, 0, 0, false, false, true, true, "given SYSOP access", ""},
        AccessCase{"NoBaseNotEvenForTheSysop", 13, 1000, 0, false, false, true, false, "", ""},
        AccessCase{"KeyHeldWhateverTheLevel", 3, 0, kKey1, false, true, false, true,
                   "User has keys to area ", ""},
        AccessCase{"KeyMissing", 3, 1000, kKey2, false, true, false, false, "Key failure ",
                   "User doesn't have proper keys in area 3"},
        AccessCase{"KeysNotChecked", 3, 1000, kKey1, false, false, false, false, "", ""},
        AccessCase{"NegatedKeyHeld", 4, 1000, kKeyA, false, true, false, false, "! found", ""},
        AccessCase{"NegatedKeyNotHeld", 4, 0, kKey1, false, true, false, true, "", ""},
        AccessCase{"OneWithoutTwo", 5, 0, kKey1, false, true, false, true, "spot is 1", ""},
        AccessCase{"OneAndTwo", 5, 1000, kKey1 | kKey2, false, true, false, false, "", ""},
        AccessCase{"NeitherOneNorTwo", 5, 1000, 0, false, true, false, false, "", ""},
        AccessCase{"BangAll", 6, 0, 0, true, false, false, true, "barricade file ",
                   "BANGALL Given \"ALL\"  access in barricade file"},
        AccessCase{"AnyCharacterAll", 7, 0, 0, true, false, false, true, "", ""},
        AccessCase{"UnknownKind", 8, 0, 0, true, false, false, true, "",
                   "Sorry can't handle this type of barricade."},
        AccessCase{"BarricadesNotChecked", 6, 0, 0, false, false, false, false, "", ""},
        AccessCase{"MissingBarricadeSkipsKeys", 9, 0, 0, true, true, false, true, "",
                   "Barricade file is missing!"},
        AccessCase{"BarricadeRaisesTheCaller", 10, 0, 0, true, false, false, true,
                   "given Privil in Barricade file.", ""},
        AccessCase{"BarricadeLowersTheCaller", 11, 10, 0, true, false, false, false,
                   "Name match in barricade file", ""},
        AccessCase{"BarricadeClassUnknown", 12, 10, 0, true, false, false, true,
                   "No priv level match (Barricade)", ""}),
    [](const auto& info) { return std::string(info.param.name); });

// With no classes, no access string can match, so even level 32000 is refused.
TEST_F(AccessCheckTest, NoClassesDenyEveryArea) {
  LoadSampleClasses(t, {});
  EXPECT_FALSE(OpenAndCheck(t.door, 32000, 1));
  EXPECT_FALSE(OpenAndCheck(t.door, 0, 1));
}

// A barricade that names only another caller leaves the class rule in force: area 6 needs Sysop
// (100), so 99 fails and 100 passes.
TEST_F(AccessCheckTest, BarricadeNamingOthersLeavesTheClassResult) {
  t.door.config.CheckBarricades = true;
  t.dir.Write("bangall.bar", "!Somebody Twit\r\n");
  EXPECT_FALSE(OpenAndCheck(t.door, 99, 6));
  EXPECT_TRUE(OpenAndCheck(t.door, 100, 6));
}

}  // namespace
}  // namespace brim::test
