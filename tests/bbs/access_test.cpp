/*
 * Tests the loading of access classes from access.dat. The file holds a 12-byte header, fixed-size
 * records, then a heap of NUL-terminated names. ClassFile builds such files and Loaded reads the
 * door's class table back as level-name pairs. Each test checks the loaded classes, the exit code
 * reported by ExitCodeOf (-1 in the tests whose log holds no exit line), and the trace and error
 * log.
 */
#include "bbs/access.h"

#include <gtest/gtest.h>

#include "bbs_test_support.h"
#include "support/door_loaders.h"

namespace brim {
namespace {

using test::Bytes;

// Header (identifier, count, record size), records with the level at 0 and
// the name's heap offset at 4, then the heap.
std::string ClassFile(const std::vector<std::pair<uint16_t, std::string>>& classes,
                      uint16_t recordSize = 46, uint32_t id = 0x8F7C9321) {
  // Header: the identifier at 0, the class count at 6 and the record size at 8.
  Bytes b(12);
  b.U32(0, id).U16(6, static_cast<uint16_t>(classes.size())).U16(8, recordSize);
  std::string heap;
  for (size_t i = 0; i < classes.size(); ++i) {
    // Record i starts at 12 + i * recordSize, with its level first and its name's offset into the
    // heap at 4; for Twit then Normal, Normal's offset is 5.
    b.U16(12 + i * recordSize, classes[i].first);
    b.U16(12 + i * recordSize + 4, static_cast<uint16_t>(heap.size()));
    heap += classes[i].second + '\0';
  }
  // Sized to the header plus every record, so records wider than the two written fields still fill
  // count × recordSize bytes before the heap.
  Bytes whole(12 + classes.size() * recordSize);
  whole.Text(0, b.str());
  return whole.Append(heap).str();
}

std::vector<std::pair<uint16_t, std::string>> Loaded(const Door& door) {
  std::vector<std::pair<uint16_t, std::string>> out;
  for (const AccessClass& c : door.classes.classes) out.push_back({c.level, c.name});
  return out;
}

struct AccessTest : ::testing::Test {
  AccessTest() { t.door.params.accessBase = t.dir / "access"; }
  test::TestDoor t;
};

TEST_F(AccessTest, LoadsClassesInFileOrder) {
  const std::vector<std::pair<uint16_t, std::string>> classes = {
      {0, "Twit"}, {10, "Normal"}, {100, "Sysop"}, {30, "Privil"}};
  t.dir.Write("access.dat", ClassFile(classes));
  test::StartTrace(t.door);
  test::LoadClasses(t.door);
  EXPECT_EQ(Loaded(t.door), classes);
  // One trace line gives the count, and nothing reaches the error log.
  EXPECT_EQ(test::TraceLines(t), std::vector<std::string>{"total classes 4"});
  EXPECT_EQ(test::ErrorLogText(t), "");
}

TEST_F(AccessTest, NoClassesLoads) {
  t.dir.Write("access.dat", ClassFile({}));
  // An empty count loads without stopping the door and leaves the table empty.
  EXPECT_EQ(test::ExitCodeOf([&] { test::LoadClasses(t.door); }), -1);
  EXPECT_TRUE(t.door.classes.classes.empty());
}

TEST_F(AccessTest, TablesAreSizedToTheFile) {
  // 120 classes and a heap of some 2000 bytes.
  std::vector<std::pair<uint16_t, std::string>> classes;
  for (int i = 0; i < 120; ++i)
    classes.push_back({static_cast<uint16_t>(i), "Class-" + std::to_string(i) + std::string(10, '-')});
  t.dir.Write("access.dat", ClassFile(classes));
  test::LoadClasses(t.door);
  EXPECT_EQ(Loaded(t.door), classes);
}

TEST_F(AccessTest, RecordSizeComesFromTheHeader) {
  const std::vector<std::pair<uint16_t, std::string>> classes = {{5, "Five"}, {7, "Seven"}};
  // With 8-byte records, the second level sits at 20 and its name offset at 24.
  t.dir.Write("access.dat", ClassFile(classes, 8));
  test::LoadClasses(t.door);
  EXPECT_EQ(Loaded(t.door), classes);
}

TEST_F(AccessTest, AFileShorterThanItsHeaderPromisesGivesWhatItHolds) {
  // Three records announced, two and a half present, no heap.
  const std::string full = ClassFile({{1, "A"}, {2, "B"}, {3, "C"}});
  // 12 + 92 + 20 bytes is two whole records, 20 bytes of the third, and no heap, so only two
  // classes load and both names are empty.
  t.dir.Write("access.dat", full.substr(0, 12 + 46 * 2 + 20));
  EXPECT_EQ(test::ExitCodeOf([&] { test::LoadClasses(t.door); }), -1);
  EXPECT_EQ(Loaded(t.door), (std::vector<std::pair<uint16_t, std::string>>{{1, ""}, {2, ""}}));
}

// A wrong identifier and a 3-byte header both stop the door at 254; only the short header also
// traces the failed block read.
TEST_F(AccessTest, WrongIdentifierStopsTheDoorAt254) {
  struct Case {
    const char* what;
    std::string bytes;
    bool blockreadTrace;
  };
  const Case cases[] = {
      {"other identifier", ClassFile({{1, "A"}}, 46, 0x8F7C9322), false},
      {"short header", ClassFile({{1, "A"}}).substr(0, 3), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    test::TestDoor u;
    u.door.params.accessBase = u.dir / "access";
    u.dir.Write("access.dat", c.bytes);
    test::StartTrace(u.door);
    EXPECT_EQ(test::ExitCodeOf([&] { test::LoadClasses(u.door); }), 254);
    EXPECT_NE(test::ErrorLogText(u).find("header ID problem \r\nExiting At ErrorLevel 254\r\n"),
              std::string::npos);
    const auto trace = test::TraceLines(u);
    // The trace equals that single line exactly when the case expects it.
    EXPECT_EQ(trace == std::vector<std::string>{"ioerror on blockread accessfile"},
              c.blockreadTrace);
  }
}

// The open failure is logged before the identifier check fails, and the exit is 254, never 255.
TEST_F(AccessTest, MissingFileIsLoggedThenFailsTheIdentifierCheck) {
  test::StartTrace(t.door);
  EXPECT_EQ(test::ExitCodeOf([&] { test::LoadClasses(t.door); }), 254);
  const std::string log = test::ErrorLogText(t);
  const size_t io = log.find("io error on access.dat\r\n");
  const size_t id = log.find("header ID problem \r\nExiting At ErrorLevel 254\r\n");
  ASSERT_NE(io, std::string::npos);
  ASSERT_NE(id, std::string::npos);
  EXPECT_LT(io, id);
  EXPECT_EQ(log.find("Exiting At ErrorLevel 255"), std::string::npos);
}

// The recording file system fails the close: the failure is logged, the door does not exit, and
// the loaded class stays.
TEST_F(AccessTest, AFailingCloseIsLoggedAndTheClassesStay) {
  test::RecordingDoor f;
  f.door.params.accessBase = f.base.dir / "access";
  f.base.dir.Write("access.dat", ClassFile({{10, "Normal"}}));
  f.fs.closeError = platform::fserr::kGeneral;
  EXPECT_EQ(test::ExitCodeOf([&] { test::LoadClasses(f.door); }), -1);
  EXPECT_EQ(Loaded(f.door), (std::vector<std::pair<uint16_t, std::string>>{{10, "Normal"}}));
  const std::string log = test::ErrorLogText(f.base);
  EXPECT_NE(log.find("error closing accessfile \r\n"), std::string::npos);
  EXPECT_EQ(log.find("Exiting"), std::string::npos);
}

TEST_F(AccessTest, OpensInReadMode) {
  test::RecordingDoor f;
  f.door.params.accessBase = f.base.dir / "access";
  f.base.dir.Write("access.dat", ClassFile({{10, "Normal"}}));
  // The configured ReadMode is the mode the file is opened with.
  f.door.config.ReadMode = 0x40;
  f.fs.denyNext = 999;
  test::LoadClasses(f.door);
  EXPECT_EQ(f.door.classes.classes.size(), 1u);
  EXPECT_EQ(f.fs.modes.back(), 0x40);
}

}  // namespace
}  // namespace brim
