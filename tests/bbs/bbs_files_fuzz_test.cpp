// Every reader of the BBS's files on damaged copies of real files: cut short
// and with bits flipped. None may crash, read out of bounds or ask for
// memory the file does not justify; ending the door in order is allowed.
#include <gtest/gtest.h>

#include <random>

#include "bbs/access.h"
#include "bbs/area_table.h"
#include "bbs/last_user.h"
#include "bbs/system_params.h"
#include "bbs_test_support.h"
#include "sample_bbs/sample_bbs.h"
#include "support/door_loaders.h"

namespace brim {
namespace {

// Damaged copies each reader gets per test; with the fixed seed in the fixture, every run sees the
// same copies.
constexpr int kRounds = 300;

// pick(n) draws from 0 to n inclusive, so pick(2) == 0 cuts the copy one time in three, to a
// length that may equal the whole. Then 1 to 13 single-bit flips land anywhere, and pick(3) == 0
// overwrites two adjacent bytes one time in four.
std::string Damage(std::string bytes, std::mt19937& rng) {
  auto pick = [&](size_t n) { return std::uniform_int_distribution<size_t>(0, n)(rng); };
  if (pick(2) == 0) bytes.resize(pick(bytes.size()));
  // Returns here because bytes.size() - 1 below would wrap around for a size of zero.
  if (bytes.empty()) return bytes;
  const size_t flips = 1 + pick(12);
  for (size_t i = 0; i < flips; ++i) bytes[pick(bytes.size() - 1)] ^= static_cast<char>(1 << pick(7));
  // Now and then a whole 16-bit field gets a wild value.
  if (pick(3) == 0 && bytes.size() >= 2) {
    // At most size - 2, so at + 1 stays inside the copy: a 2-byte copy gives at 0.
    const size_t at = pick(bytes.size() - 2);
    bytes[at] = static_cast<char>(pick(255));
    bytes[at + 1] = static_cast<char>(pick(255));
  }
  return bytes;
}

struct FuzzTest : ::testing::Test {
  // t is declared before sample, so its directory exists when the sample BBS is written into it.
  // The paths below point the door at those files.
  FuzzTest() : sample(sample::DefaultSample(t.dir.path())) {
    t.door.params.areaBase = t.dir / "marea";
    t.door.params.accessBase = t.dir / "access";
    t.door.params.echoTossLog255 = t.dir / "echotoss.log";
    t.door.config.PrmPath = t.dir / "system.prm";
    t.door.config.LastUserPath = t.dir.path();
  }
  test::TestDoor t;
  sample::SampleBbs sample;
  std::mt19937 rng{20000305};
};

TEST_F(FuzzTest, SystemParameterFile) {
  const std::string good = sample::EncodeSystemParams(sample.system);
  for (int i = 0; i < kRounds; ++i) {
    t.dir.Write("system.prm", Damage(good, rng));
    const int code = test::ExitCodeOf([&] { test::LoadParams(t.door); });
    ASSERT_TRUE(code == -1 || code == 255);
  }
}

TEST_F(FuzzTest, AreaIndexAndData) {
  std::string index, data;
  sample::EncodeAreaFiles(sample.areas, index, data);
  for (int i = 0; i < kRounds; ++i) {
    // The index stays intact in rounds 0, 3, 6 and so on, and the data in rounds 1, 4, 7; all
    // other rounds damage both.
    t.dir.Write("marea.idx", i % 3 == 0 ? index : Damage(index, rng));
    t.dir.Write("marea.dat", i % 3 == 1 ? data : Damage(data, rng));
    ASSERT_EQ(test::ExitCodeOf([&] { test::LoadAreas(t.door); }), -1);
    // Numbers 0 and AreaCount + 1 lie just outside the table. The results are dropped, because
    // only the reads matter.
    for (int n = 0; n <= AreaCount(t.door.areas) + 1; ++n) {
      AreaTag(t.door.areas, n), AreaDescription(t.door.areas, n), AreaPath(t.door.areas, n);
      AreaAccess(t.door.areas, n), AreaOrigin(t.door.areas, n), AreaBarricade(t.door.areas, n);
      AreaAllowsPrivate(t.door.areas, n, CallerIsSysop(t.door)), AreaIsDivision(t.door.areas, n), AreaUsable(t.door.areas, n);
    }
    RecordEchoToss(t.door.os.fs, t.door.params.echoTossLog255, t.door.areas, 1);
  }
}

TEST_F(FuzzTest, AccessClassFile) {
  const std::string good = sample::EncodeAccessClasses(sample.classes);
  for (int i = 0; i < kRounds; ++i) {
    t.dir.Write("access.dat", Damage(good, rng));
    const int code = test::ExitCodeOf([&] { test::LoadClasses(t.door); });
    ASSERT_TRUE(code == -1 || code == 254);
    // What loads never exceeds what the file can hold.
    if (code == -1) {
      // The intact file's byte length bounds the count, so a damaged count that made the loader
      // create more classes than the file has bytes fails here.
      ASSERT_LE(t.door.classes.classes.size(), good.size());
    }
  }
}

TEST_F(FuzzTest, LastUserFile) {
  const std::string good = sample::EncodeLastUser(sample.lastUsers[0]);
  for (int i = 0; i < kRounds; ++i) {
    t.dir.Write("lastus01.bbs", Damage(good, rng));
    ASSERT_EQ(test::ExitCodeOf([&] { ReadLastUser(t.door.term, t.door.config, 1, t.door.lastUser); }), -1);
    LastUserName(t.door.lastUser), LastUserLocation(t.door.lastUser), LastUserAlias(t.door.lastUser);
    LastUserHoldsKey(t.door.lastUser, 'A');
  }
}

}  // namespace
}  // namespace brim
