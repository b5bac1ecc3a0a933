/*
 * Checks how LoadParams reads a parameter file. The file has an 829-byte fixed part whose 16-bit
 * word at offset 2 gives the start of a string heap, and its fields hold offsets into that heap,
 * each resolving to the NUL-ended string found there. PrmFile builds such files. The tests cover
 * the nine resolved strings and their cut copies, offsets that reach outside the heap, files that
 * stop the door at level 255, and opening with retries through a recording file system.
 */
#include "bbs/system_params.h"

#include <gtest/gtest.h>

#include "bbs_test_support.h"
#include "platform/file_system.h"
#include "support/door_loaders.h"

namespace brim {
namespace {

using test::Bytes;

// A parameter file: 829-byte fixed part, heap at `heapAt`, strings placed
// at the heap offsets given, each field pointing at its string.
struct PrmField {
  size_t fieldAt;
  uint16_t heapOfs;
};

// Writes the heap start at offset 2, each field's heap offset at its own position, then the heap
// text at heapAt; fields left out keep offset 0, the heap's first byte.
std::string PrmFile(uint16_t heapAt, const std::string& heap, std::vector<PrmField> fields) {
  Bytes b(829);
  b.U16(2, heapAt);
  for (const PrmField& f : fields) b.U16(f.fieldAt, f.heapOfs);
  b.Text(heapAt, heap);
  return b.str();
}

// Heap: "\0" at 0, then the nine strings, in the order of their fields.
const std::string kHeap = std::string("\0", 1) + "The Sysop" + '\0' + "Test Board" + '\0' +
                          "C:\\MAX\\" + '\0' + "C:\\MAX\\USER" + '\0' + "C:\\MAX\\ACCESS" + '\0' +
                          "C:\\MAX\\ECHOTOSS.LOG" + '\0' + "TESTBRD" + '\0' + "C:\\FILES\\" +
                          '\0' + "C:\\MAX\\MAREA" + '\0';
// Traced from kHeap: "The Sysop" starts at 1 and "Test Board" at 11 (1 + 9 chars + NUL), and so on
// up to "C:\MAX\MAREA" at 94, in field order 547, 549, ... 823.
const std::vector<PrmField> kFields = {{547, 1},  {549, 11}, {553, 22}, {563, 30}, {615, 42},
                                       {637, 56}, {785, 76}, {807, 84}, {823, 94}};

TEST(SystemParams, ResolvesTheNineStringsAndTracesFour) {
  test::TestDoor t;
  t.dir.Write("max.prm", PrmFile(829, kHeap, kFields));
  t.door.config.PrmPath = t.dir / "max.prm";
  test::StartTrace(t.door);
  test::LoadParams(t.door);

  const SystemParams& p = t.door.params;
  EXPECT_EQ(p.sysopName, "The Sysop");
  EXPECT_EQ(p.systemName, "Test Board");
  EXPECT_EQ(p.sysPath, "C:\\MAX\\");
  EXPECT_EQ(p.userFileLoc, "C:\\MAX\\USER");
  EXPECT_EQ(p.accessBase, "C:\\MAX\\ACCESS");
  EXPECT_EQ(p.echoTossLog, "C:\\MAX\\ECHOTOSS.LOG");
  EXPECT_EQ(p.rootName, "TESTBRD");
  EXPECT_EQ(p.attachPath, "C:\\FILES\\");
  EXPECT_EQ(p.areaBase, "C:\\MAX\\MAREA");
  EXPECT_EQ(t.door.runtime.sysopName, "The Sysop");
  EXPECT_EQ(t.door.runtime.bbsName, "Test Board");
  // Only these four values reach the trace, in this order, though nine are read.
  EXPECT_EQ(test::TraceLines(t),
            (std::vector<std::string>{"syspath C:\\MAX\\", "sysopname The Sysop",
                                      "system name Test Board", "userfileloc C:\\MAX\\USER"}));
  EXPECT_EQ(test::ErrorLogText(t), "");
}

TEST(SystemParams, HeapMayLieAnywhereAndOffsetsCountFromIt) {
  test::TestDoor t;
  // Heap at 900, bytes 829..899 are other data that must not be taken.
  Bytes b(829);
  // The sysop name gets heap offset 3, the system name 0 and the root name 2, so the heap
  // "AB\0CD\0" gives "CD", "AB" and an empty string.
  b.U16(2, 900).U16(547, 3).U16(549, 0).U16(785, 2);
  b.Text(829, std::string(71, 'x'));
  b.Text(900, std::string("AB\0CD\0", 6));
  t.dir.Write("p.prm", b.str());
  t.door.config.PrmPath = t.dir / "p.prm";
  test::LoadParams(t.door);
  EXPECT_EQ(t.door.params.sysopName, "CD");
  EXPECT_EQ(t.door.params.systemName, "AB");
  EXPECT_EQ(t.door.params.rootName, "");  // offset 2 holds the NUL after "AB"
  EXPECT_EQ(t.door.params.areaBase, "AB");  // unset fields are offset 0
}

TEST(SystemParams, LongNamesAreKeptWholeAndCutInTheCopies) {
  test::TestDoor t;
  const std::string sysop(35, 'S'), board(45, 'B'), root(90, 'R'), toss(300, 'T');
  const std::string heap = sysop + '\0' + board + '\0' + root + '\0' + toss + '\0';
  t.dir.Write("p.prm",
              PrmFile(829, heap, {{547, 0}, {549, 36}, {785, 82}, {637, 173}}));
  t.door.config.PrmPath = t.dir / "p.prm";
  test::LoadParams(t.door);
  const SystemParams& p = t.door.params;
  EXPECT_EQ(p.sysopName, sysop);
  // The full strings are kept, while the fixed-width copies are cut to 30, 40, 80 and 255
  // characters.
  EXPECT_EQ(p.sysopName30, std::string(30, 'S'));
  EXPECT_EQ(t.door.runtime.sysopName, std::string(30, 'S'));
  EXPECT_EQ(p.systemName, board);
  EXPECT_EQ(t.door.runtime.bbsName, std::string(40, 'B'));
  EXPECT_EQ(p.rootName80, std::string(80, 'R'));
  EXPECT_EQ(p.echoTossLog, toss);
  EXPECT_EQ(p.echoTossLog255, std::string(255, 'T'));
}

TEST(SystemParams, OffsetsOutsideTheHeapGiveEmptyAndAnUnendedStringEndsWithTheFile) {
  test::TestDoor t;
  // A heap of 1600 bytes: beyond the classic buffer, still resolved.
  std::string heap(1600, 'h');
  heap[1549] = '\0';
  heap.replace(1550, 4, "LATE");
  heap[1554] = '\0';
  heap += "TAIL";  // no NUL: the file ends
  // Offset 1550 lands on LATE, which the NUL at 1554 ends; 60000 lies past the file and gives an
  // empty string; 1600 is TAIL, which runs to the end of the file.
  t.dir.Write("p.prm", PrmFile(829, heap, {{547, 1550}, {549, 60000}, {785, 1600}}));
  t.door.config.PrmPath = t.dir / "p.prm";
  test::LoadParams(t.door);
  EXPECT_EQ(t.door.params.sysopName, "LATE");
  EXPECT_EQ(t.door.params.systemName, "");
  EXPECT_EQ(t.door.params.rootName, "TAIL");
}

TEST(SystemParams, HeapStartingAtTheEndOfTheFileGivesEmptyStrings) {
  test::TestDoor t;
  t.dir.Write("p.prm", PrmFile(829, "", {{547, 0}}));
  t.door.config.PrmPath = t.dir / "p.prm";
  // A heap that starts exactly where the 829-byte file ends is not the fatal case: the exit probe
  // sees -1 rather than 255, and the sysop name resolves empty.
  EXPECT_EQ(test::ExitCodeOf([&] { test::LoadParams(t.door); }), -1);
  EXPECT_EQ(t.door.params.sysopName, "");
}

// Files the door cannot take its parameters from stop it at level 255.
TEST(SystemParams, UnusableFilesStopTheDoorWithAFatalEntry) {
  struct Case {
    const char* what;
    bool write;
    std::string bytes;
    bool ioErrorLine;
  };
  // Only a missing file adds the IO error line. A file one byte short of the fixed part, or one
  // whose heap start of 831 lies past its 830 bytes, gives just the fatal entry.
  const Case cases[] = {
      {"missing", false, "", true},
      {"828 bytes", true, std::string(828, '\0'), false},
      {"heap offset past the end", true, PrmFile(831, "", {}).substr(0, 830), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    test::TestDoor t;
    if (c.write) t.dir.Write("p.prm", c.bytes);
    t.door.config.PrmPath = t.dir / "p.prm";
    EXPECT_EQ(test::ExitCodeOf([&] { test::LoadParams(t.door); }), 255);
    const std::string log = test::ErrorLogText(t);
    EXPECT_EQ(log.find("IO error on  " + (t.dir / "p.prm") + "\r\n") != std::string::npos,
              c.ioErrorLine);
    EXPECT_NE(log.find("Cannot use system parameter file " + (t.dir / "p.prm") +
                       "\r\nExiting At ErrorLevel 255\r\n"),
              std::string::npos);
  }
}

TEST(SystemParams, OpensInReadModeRetrying) {
  test::RecordingDoor f;
  f.base.dir.Write("p.prm", PrmFile(829, kHeap, kFields));
  f.door.config.PrmPath = f.base.dir / "p.prm";
  f.door.config.ReadMode = 0x40;
  // 999 refused opens followed by one that succeeds make 1000 attempts, each recorded with its
  // mode, the last with the configured ReadMode.
  f.fs.denyNext = 999;  // held by the BBS for a moment: the last attempt gets it
  test::LoadParams(f.door);
  EXPECT_EQ(f.door.params.rootName, "TESTBRD");
  EXPECT_EQ(f.fs.modes.size(), 1000u);
  EXPECT_EQ(f.fs.modes.back(), 0x40);
  EXPECT_EQ(test::ErrorLogText(f.base), "");
  EXPECT_EQ(f.base.clock.ElapsedMs(), 0);  // retried without pausing
}

TEST(SystemParams, ThousandRefusedOpensAreAnIoError) {
  test::RecordingDoor f;
  f.base.dir.Write("p.prm", PrmFile(829, kHeap, kFields));
  f.door.config.PrmPath = f.base.dir / "p.prm";
  // A thousand refusals use up every attempt, so the file is never read and the load ends at 255
  // with an IO error entry.
  f.fs.denyNext = 1000;
  EXPECT_EQ(test::ExitCodeOf([&] { test::LoadParams(f.door); }), 255);
  EXPECT_NE(test::ErrorLogText(f.base).find("IO error on  "), std::string::npos);
}

}  // namespace
}  // namespace brim
