// The sample BBS as the door reads it.
#include "sample_bbs/sample_bbs.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "bbs/access.h"
#include "bbs/area_table.h"
#include "bbs/last_user.h"
#include "bbs/system_params.h"
#include "bbs_test_support.h"
#include "support/door_loaders.h"

namespace brim {
namespace {

// Points the door at a written sample and reads it as at start-up.
void ReadSample(test::TestDoor& t, const std::string& root, uint16_t node) {
  // The parameter file and the last-user directory both sit under the sample's bbs folder; the
  // loads then run as the door runs them at start-up, ending with the record for `node`.
  t.door.config.PrmPath = root + "/bbs/system.prm";
  t.door.config.LastUserPath = root + "/bbs";
  test::LoadParams(t.door);
  test::LoadAreas(t.door);
  test::LoadClasses(t.door);
  ReadLastUser(t.door.term, t.door.config, node, t.door.lastUser);
}

TEST(SampleBbs, TheDoorReadsTheDefaultSample) {
  test::TestDoor t;
  // The sample is built in memory under demo, written out, then read back, so every expectation
  // below compares the door's view with the same SampleBbs object.
  const sample::SampleBbs bbs = sample::DefaultSample(t.dir / "demo");
  sample::WriteSampleBbs(bbs);
  ReadSample(t, t.dir / "demo", 1);
  EXPECT_EQ(test::ErrorLogText(t), "");

  EXPECT_EQ(t.door.params.rootName, "BRIMDEMO");
  EXPECT_EQ(t.door.params.areaBase, t.dir / "demo/bbs/marea");
  ASSERT_EQ(AreaCount(t.door.areas), static_cast<int>(bbs.areas.size()));
  int fido = 0, divisions = 0;
  for (int n = 1; n <= AreaCount(t.door.areas); ++n) {
    // Door areas are numbered from 1 and keep the sample's order, so area n is bbs.areas[n - 1].
    const sample::SampleArea& a = bbs.areas[static_cast<size_t>(n - 1)];
    // Divisions are only counted; the tag, path and access checks apply to the other areas.
    if (AreaIsDivision(t.door.areas, n)) {
      ++divisions;
      continue;
    }
    SCOPED_TRACE(a.tag);
    EXPECT_EQ(AreaTag(t.door.areas, n), a.tag);
    EXPECT_EQ(AreaDescription(t.door.areas, n), a.description);
    EXPECT_EQ(AreaPath(t.door.areas, n), a.path);
    EXPECT_EQ(AreaOrigin(t.door.areas, n), a.origin);
    // An area with overrides is read with its last override's access, so overrides {a, b} give b's
    // access; an area without overrides keeps its own access.
    EXPECT_EQ(AreaAccess(t.door.areas, n), a.overrides.empty() ? a.access : a.overrides.back().access);
    fido += AreaIsFido(t.door.areas, n);
    // A Fido area's path must exist relative to t.dir, and the +1 drops the separator; every other
    // area only needs the shared msg folder.
    EXPECT_TRUE(t.dir.Exists(AreaIsFido(t.door.areas, n) ? a.path.substr(t.dir.path().size() + 1)
                                                   : "demo/bbs/msg"));
  }
  EXPECT_EQ(fido, 1);
  EXPECT_EQ(divisions, 1);
  EXPECT_EQ(t.door.classes.classes.size(), bbs.classes.size());
  EXPECT_EQ(LastUserName(t.door.lastUser), "SYSOP");
  EXPECT_EQ(LastUserLastReadSlot(t.door.lastUser), 0);
  EXPECT_TRUE(LastUserHoldsKey(t.door.lastUser, '1'));
  EXPECT_TRUE(LastUserHoldsKey(t.door.lastUser, 'A'));
  EXPECT_TRUE(t.dir.Exists("demo/bbs/attach/brimdemo.txt"));

  // Each listed last-user record is read back by its node, replacing the one loaded for node 1.
  for (const sample::SampleLastUser& u : bbs.lastUsers) {
    ReadLastUser(t.door.term, t.door.config, u.node, t.door.lastUser);
    EXPECT_EQ(LastUserName(t.door.lastUser), u.name);
    EXPECT_EQ(LastUserLastReadSlot(t.door.lastUser), u.lastReadSlot);
  }
}

TEST(SampleBbs, CommandWritesTheSampleAndTheDoorsIni) {
  test::TempDir dir;
  // Runs the built sample program as a shell command with its output discarded; a zero status is
  // required before any file is inspected.
  const std::string command = std::string(BRIM_SAMPLE_BBS) + " " + (dir / "x") + " >/dev/null";
  ASSERT_EQ(std::system(command.c_str()), 0);
  // The archiver and protocol sections that follow are the transfer tests' business.
  const std::string x = dir / "x";
  const std::string general = "[general]\nPrmPath=" + x + "/bbs/system.prm\nLastUserPath=" + x +
                              "/bbs\nDstPath=" + x + "/download\n";
  const std::string ini = dir.Read("x/ini.os2");
  EXPECT_EQ(ini.substr(0, general.size()), general);
  // The demo: every bulletin set up with its file, no line that looks like
  // a comment, and areas enough for a second page of the area menus.
  for (const char* key : {"Welcome=", "Latest=", "Logoff=", "Files="}) {
    // Each key is searched at the start of a line, and its value runs to the next newline and must
    // name an existing file.
    const size_t at = ini.find(std::string("\n") + key);
    ASSERT_NE(at, std::string::npos) << key;
    const size_t from = at + 1 + std::string(key).size();
    EXPECT_TRUE(std::filesystem::exists(ini.substr(from, ini.find('\n', from) - from))) << key;
  }
  EXPECT_EQ(ini.find(';'), std::string::npos);
  test::TestDoor t;
  ReadSample(t, dir / "x", 12);
  EXPECT_EQ(LastUserName(t.door.lastUser), "Night Owl");
  EXPECT_GT(AreaCount(t.door.areas), 22);

  // With --large 50 the program writes a sample whose last area is BENCH; the in-process
  // LargeSample shows that area holds 50 messages.
  const std::string large = std::string(BRIM_SAMPLE_BBS) + " " + (dir / "y") + " --large 50 >/dev/null";
  ASSERT_EQ(std::system(large.c_str()), 0);
  test::TestDoor u;
  ReadSample(u, dir / "y", 1);
  EXPECT_EQ(AreaTag(u.door.areas, AreaCount(u.door.areas)), "BENCH");
  EXPECT_EQ(sample::LargeSample("/r", 50).areas.back().messages.size(), 50u);

  // Without a target directory the program must exit with a nonzero status.
  const std::string bad = std::string(BRIM_SAMPLE_BBS) + " 2>/dev/null";
  EXPECT_NE(std::system(bad.c_str()), 0);
}

}  // namespace
}  // namespace brim
