/*
 * Tests the loading of the message area table from marea.idx and marea.dat. Each 24-byte index
 * record holds the data offset of one area at byte 20. Each data record is a 66-byte fixed part,
 * then 8-byte override entries, then a heap of NUL-terminated strings addressed by 16-bit offsets.
 * Record and Area build the records, and Index and WriteAreas build the pair of files. Each test
 * loads through test::LoadAreas and checks the accessors, which number areas from 1, against the
 * trace, the error log and the exit code, including the attribute bits, damaged records, missing
 * files and the echo toss log.
 */
#include "bbs/area_table.h"

#include <gtest/gtest.h>

#include "bbs_test_support.h"
#include "support/door_loaders.h"

namespace brim {
namespace {

using test::Bytes;

// One area record as the BBS writes it: 66-byte fixed part, 8-byte override
// entries, then the heap. Offsets are those of the record layout.
struct Record {
  // 0x0003 sets the two lowest bits, which the attribute test ties to private (0x0001) and public
  // (0x0002).
  uint16_t attributes = 0x0003;
  uint16_t baseType = 0;
  uint16_t accessOfs = 0, pathOfs = 0, tagOfs = 0, descOfs = 0, originOfs = 0, barricadeOfs = 0;
  std::vector<std::pair<uint16_t, uint16_t>> overrides;  // code, heap offset
  std::string heap;
  int heapSize = -1;  // -1: the heap's length
  // Eight 16-bit words: the first four become the primary address and the last four the secondary
  // one.
  uint16_t address[8] = {};

  // The fixed part holds the override count at 2, the heap size at 4, the string offsets at 10-18,
  // attributes at 24, the address at 26-41, the base type at 44 and the barricade offset at 52.
  std::string Bytes() const {
    test::Bytes b(66);
    b.U16(2, static_cast<uint16_t>(overrides.size()));
    b.U16(4, static_cast<uint16_t>(heapSize < 0 ? heap.size() : heapSize));
    b.U16(10, accessOfs).U16(12, pathOfs).U16(14, tagOfs).U16(16, descOfs).U16(18, originOfs);
    b.U16(24, attributes).U16(44, baseType).U16(52, barricadeOfs);
    for (int i = 0; i < 8; ++i) b.U16(26 + 2 * i, address[i]);
    for (auto [code, ofs] : overrides) {
      test::Bytes e(8);
      // An override entry holds its code at 0 and its heap offset at 4.
      e.U16(0, code).U16(4, ofs);
      b.Append(e.str());
    }
    return b.Append(heap).str();
  }
};

// A record whose heap holds tag, description, path, access, origin and
// barricade in this order.
Record Area(const std::string& tag) {
  Record r;
  const std::string strings[] = {tag, tag + " area", "/msg/" + tag, "Normal", "", "bar.lst"};
  uint16_t* fields[] = {&r.tagOfs,    &r.descOfs,   &r.pathOfs,
                        &r.accessOfs, &r.originOfs, &r.barricadeOfs};
  for (int i = 0; i < 6; ++i) {
    *fields[i] = static_cast<uint16_t>(r.heap.size());
    r.heap += strings[i] + '\0';
  }
  return r;
}

// Index records point at the data offsets given.
std::string Index(const std::vector<uint32_t>& offsets) {
  Bytes b;
  // Record i's offset lands at 24i + 20, so the index ends at 24 × count bytes, with zeros in
  // front of each offset.
  for (size_t i = 0; i < offsets.size(); ++i) b.U32(i * 24 + 20, offsets[i]);
  return b.str();
}

// Writes the records one after another and an index pointing at each.
void WriteAreas(test::TestDoor& t, const std::vector<Record>& records) {
  std::string data;
  std::vector<uint32_t> offsets;
  // Each record's offset is the length of the data written before it.
  for (const Record& r : records) {
    offsets.push_back(static_cast<uint32_t>(data.size()));
    data += r.Bytes();
  }
  t.dir.Write("marea.dat", data);
  t.dir.Write("marea.idx", Index(offsets));
}

struct AreaTableTest : ::testing::Test {
  AreaTableTest() {
    t.door.params.areaBase = t.dir / "marea";
    // The file RecordEchoToss appends to in the last test.
    t.door.params.echoTossLog255 = t.dir / "echotoss.log";
    t.door.session.startDir = t.dir.path();
    t.door.caller.securityLevel = 10;
    // Level 10 stays below SysSec 100, so the fixture's caller is not the sysop.
    t.door.config.SysSec = 100;
  }
  std::vector<std::string> Trace() const { return test::TraceLines(t); }
  test::TestDoor t;
};

TEST_F(AreaTableTest, LoadsAreasWithTheirStringsAndTrace) {
  Record fido = Area("FIDOAREA");
  // Base type 1 is what AreaIsFido reports as true.
  fido.baseType = 1;
  Record echo = Area("ECHO");
  // Origin and description share one heap offset, so both read "ECHO area".
  echo.originOfs = echo.descOfs;
  const uint16_t address[8] = {1, 234, 5, 0, 2, 345, 6, 7};
  std::copy(std::begin(address), std::end(address), echo.address);
  WriteAreas(t, {fido, echo});
  test::StartTrace(t.door);
  test::LoadAreas(t.door);

  ASSERT_EQ(AreaCount(t.door.areas), 2);
  EXPECT_EQ(AreaTag(t.door.areas, 1), "FIDOAREA");
  EXPECT_EQ(AreaDescription(t.door.areas, 1), "FIDOAREA area");
  EXPECT_EQ(AreaPath(t.door.areas, 1), "/msg/FIDOAREA");
  EXPECT_EQ(AreaAccess(t.door.areas, 1), "Normal");
  EXPECT_EQ(AreaOrigin(t.door.areas, 1), "");  // an offset at a NUL
  EXPECT_EQ(AreaBarricade(t.door.areas, 1), "bar.lst");
  EXPECT_TRUE(AreaIsFido(t.door.areas, 1));
  EXPECT_FALSE(AreaIsFido(t.door.areas, 2));
  EXPECT_EQ(AreaOrigin(t.door.areas, 2), "ECHO area");
  const AreaEntry& e = t.door.areas.entries[1];
  EXPECT_EQ(e.primaryAddress, (util::NetAddress{1, 234, 5, 0}));
  EXPECT_EQ(e.secondaryAddress, (util::NetAddress{2, 345, 6, 7}));
  EXPECT_TRUE(AreaUsable(t.door.areas, 1));
  EXPECT_TRUE(AreaUsable(t.door.areas, 2));

  const std::string base = t.dir / "marea";
  // The trace gives the two paths, the index count and the total before the data file is opened.
  EXPECT_EQ(Trace(), (std::vector<std::string>{
                         "load index and marea records", "indexpath " + base + ".idx",
                         "datapath  " + base + ".dat", "index file reset",
                         "index recs loaded - 2", "Total is - 2", "marea file reset"}));
}

// The count is the index length divided by 24: 48 + 23 bytes give 2 areas, and 23 bytes alone give
// 0.
TEST_F(AreaTableTest, IndexSizeGivesTheAreaCount) {
  for (auto [records, areas] : {std::pair<int, int>{0, 0}, {2, 2}}) {
    for (size_t extra : {size_t{0}, size_t{23}}) {
      SCOPED_TRACE(records * 100 + extra);
      test::TestDoor u;
      u.door.params.areaBase = u.dir / "marea";
      std::string data;
      for (int i = 0; i < records; ++i) data += Area("A" + std::to_string(i)).Bytes();
      u.dir.Write("marea.dat", data);
      // "A0" and "A1" make records of equal length, so half the data is where the second record
      // starts.
      std::string index = records ? Index({0, static_cast<uint32_t>(data.size() / 2)}) : "";
      u.dir.Write("marea.idx", index + std::string(extra, '\x55'));
      test::LoadAreas(u.door);
      EXPECT_EQ(AreaCount(u.door.areas), areas);
      if (areas) {
        EXPECT_EQ(AreaTag(u.door.areas, 2), "A1");
      }
    }
  }
}

// Codes 404, 405 and 421 count as access entries, and the last of them wins; code 400 and code 0
// do not, so {404, 400} gives "first", and a twelfth entry is still read.
TEST_F(AreaTableTest, AccessOverridesTakeTheLastAccessEntry) {
  struct Case {
    std::vector<uint16_t> codes;  // each entry points at string i + 1
    std::string access;
  };
  const Case cases[] = {
      {{404, 421}, "second"},
      {{421, 404}, "second"},
      {{405}, "first"},
      {{400}, "base"},
      {{404, 400}, "first"},
      {{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 405}, "twelfth"},  // more than ten entries
  };
  const std::string names[] = {"base",    "first",   "second", "third",  "fourth",
                               "fifth",   "sixth",   "seventh", "eighth", "ninth",
                               "tenth",   "eleventh", "twelfth"};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.access);
    test::TestDoor u;
    u.door.params.areaBase = u.dir / "marea";
    Record r;
    std::vector<uint16_t> ofs;
    for (const std::string& n : names) {
      ofs.push_back(static_cast<uint16_t>(r.heap.size()));
      r.heap += n + '\0';
    }
    // Entry i points at names[i + 1], so "base" stays the access string when no entry counts.
    for (size_t i = 0; i < c.codes.size(); ++i) r.overrides.push_back({c.codes[i], ofs[i + 1]});
    WriteAreas(u, {r});
    test::LoadAreas(u.door);
    EXPECT_EQ(AreaAccess(u.door.areas, 1), c.access);
  }
}

// Attribute bits 0x4000 and 0x8000 each mark a division; such an entry keeps its place in the
// numbering but has no strings and is not usable.
TEST_F(AreaTableTest, DivisionMarkerKeepsItsNumberAndHasNoStrings) {
  Record marker = Area("DIVISION");
  marker.attributes = 0x4000;
  Record end = Area("END");
  end.attributes = 0x8000 | 0x0003;
  WriteAreas(t, {Area("ONE"), marker, Area("THREE"), end, Area("FIVE")});
  test::LoadAreas(t.door);
  ASSERT_EQ(AreaCount(t.door.areas), 5);
  EXPECT_TRUE(AreaIsDivision(t.door.areas, 2));
  EXPECT_TRUE(AreaIsDivision(t.door.areas, 4));
  EXPECT_FALSE(AreaIsDivision(t.door.areas, 3));
  EXPECT_EQ(AreaTag(t.door.areas, 2), "");
  EXPECT_EQ(AreaDescription(t.door.areas, 4), "");
  EXPECT_EQ(AreaTag(t.door.areas, 3), "THREE");
  EXPECT_EQ(AreaTag(t.door.areas, 5), "FIVE");
  EXPECT_FALSE(AreaUsable(t.door.areas, 2));
  EXPECT_TRUE(AreaUsable(t.door.areas, 3));
}

// With Desqview set, the index comes from the start directory, joined with a backslash, and holds
// 2 records, while the data still comes from the area base.
TEST_F(AreaTableTest, DesqviewTakesTheIndexFromTheStartDirectory) {
  t.dir.MakeDir("bbs");
  t.door.params.areaBase = t.dir / "bbs/marea";
  std::string data = Area("ONE").Bytes() + Area("TWO").Bytes();
  t.dir.Write("bbs/marea.dat", data);
  t.dir.Write("bbs/marea.idx", Index({0}));
  t.dir.Write("marea.idx", Index({0, static_cast<uint32_t>(data.size() / 2)}));
  t.door.config.Desqview = true;
  test::StartTrace(t.door);
  test::LoadAreas(t.door);
  EXPECT_EQ(AreaCount(t.door.areas), 2);
  EXPECT_EQ(AreaTag(t.door.areas, 2), "TWO");
  EXPECT_EQ(Trace()[1], "indexpath " + t.dir.path() + "\\marea.idx");
  EXPECT_EQ(Trace()[2], "datapath  " + t.dir.path() + "/bbs/marea.dat");
}

// Each test must hold for the area with every bit set and fail for its complement. At level
// SysSec, the tests with a sysop rule pass even without the bit. Areas 0 and 3 always fail.
TEST_F(AreaTableTest, AttributeTestsAndTheSysopRule) {
  using Test = bool (*)(const AreaTable&, int, bool);
  struct Case {
    const char* name;
    Test test;
    uint16_t bit;
    bool sysopRule;
  };
  // The tests without a sysop rule, in the form of those with one.
  auto plain = [](auto test) -> Test { return test; };
  const Case cases[] = {
      {"private", AreaAllowsPrivate, 0x0001, true},
      {"public", AreaAllowsPublic, 0x0002, true},
      {"netmail", plain([](const AreaTable& a, int n, bool) { return AreaIsNetmail(a, n); }),
       0x0008, false},
      {"echomail 0x10",
       plain([](const AreaTable& a, int n, bool) { return AreaIsEchomail(a, n); }), 0x0010, false},
      {"echomail 0x20",
       plain([](const AreaTable& a, int n, bool) { return AreaIsEchomail(a, n); }), 0x0020, false},
      {"any name", AreaAllowsAnyName, 0x0040, true},
      {"real names", AreaUsesRealNames, 0x0100, true},
      {"aliases", AreaUsesAliases, 0x0200, true},
      {"0x0800", plain([](const AreaTable& a, int n, bool) { return AreaPacksAll(a, n); }), 0x0800,
       false},
      {"0x2000", AreaAttribute2000, 0x2000, true},
      {"division start",
       plain([](const AreaTable& a, int n, bool) { return AreaIsDivision(a, n); }), 0x4000, false},
      {"division end", plain([](const AreaTable& a, int n, bool) { return AreaIsDivision(a, n); }),
       0x8000, false},
  };
  Record with, without;
  with.attributes = 0;
  without.attributes = 0;
  for (const Case& c : cases) with.attributes |= c.bit;
  // The complement clears every tested bit and sets every other bit.
  without.attributes = static_cast<uint16_t>(~with.attributes);
  WriteAreas(t, {with, without});
  test::LoadAreas(t.door);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    t.door.caller.securityLevel = 99;
    EXPECT_TRUE(c.test(t.door.areas, 1, CallerIsSysop(t.door)));
    EXPECT_FALSE(c.test(t.door.areas, 2, CallerIsSysop(t.door)));
    t.door.caller.securityLevel = 100;  // at SysSec: the sysop
    EXPECT_TRUE(c.test(t.door.areas, 1, CallerIsSysop(t.door)));
    EXPECT_EQ(c.test(t.door.areas, 2, CallerIsSysop(t.door)), c.sysopRule);
    EXPECT_FALSE(c.test(t.door.areas, 0, true));
    EXPECT_FALSE(c.test(t.door.areas, 3, true));
  }
}

// Zero, negative and too-large numbers all give empty strings and false.
TEST_F(AreaTableTest, NumbersOutsideTheTableGiveNothing) {
  WriteAreas(t, {Area("ONE")});
  test::LoadAreas(t.door);
  for (int n : {0, -1, 2, 65536}) {
    EXPECT_EQ(AreaTag(t.door.areas, n), "");
    EXPECT_EQ(AreaPath(t.door.areas, n), "");
    EXPECT_FALSE(AreaIsFido(t.door.areas, n));
    EXPECT_FALSE(AreaUsable(t.door.areas, n));
  }
}

// The tag at 400 follows the NUL at 399. Offset 60000 lies beyond the heap and gives an empty
// string. The path at 407 runs to the heap's end without a NUL and stops there.
TEST_F(AreaTableTest, LargeHeapsResolveAndBadOffsetsGiveEmptyStrings) {
  Record r;
  r.heap = std::string(400, 'x');
  r.heap[399] = '\0';
  r.heap += "FARTAG";
  r.heap += '\0';
  r.heap += "NOEND";  // the heap ends without a NUL
  r.tagOfs = 400;
  r.descOfs = 60000;
  r.pathOfs = 407;
  // The bytes after the heap in the file are not part of it.
  std::string data = r.Bytes() + "MORE" + '\0';
  t.dir.Write("marea.dat", data);
  t.dir.Write("marea.idx", Index({0}));
  test::LoadAreas(t.door);
  EXPECT_EQ(AreaTag(t.door.areas, 1), "FARTAG");
  EXPECT_EQ(AreaDescription(t.door.areas, 1), "");
  EXPECT_EQ(AreaPath(t.door.areas, 1), "NOEND");
}

// Damaged records are traced and kept (numbering holds); the load goes on.
TEST_F(AreaTableTest, DamagedRecordsAreTracedAndKept) {
  const std::string good = Area("GOOD").Bytes();
  Record shortHeap = Area("SHORT");
  shortHeap.heapSize = 200;
  Record overrides;  // no heap: the override read is the last one
  overrides.overrides = {{404, 0}, {404, 0}};
  struct Case {
    const char* what;
    std::string tail;  // bytes after the good record; area 2 starts there
    uint32_t skip;     // area 2's offset beyond that start
    std::string trace;
    bool usable;
    std::string tag;
  };
  // A heap size of 200 claims more than the file holds; the area stays usable with its tag. Five
  // bytes of an override entry leave it usable but without strings.
  const Case cases[] = {
      {"offset past the end", "", 1, "error seeking marea record", false, ""},
      {"offset at the end", "", 0, "read area error MToGet 66 gotten 0", false, ""},
      {"fixed part cut short", std::string(10, '\0'), 0, "read area error MToGet 66 gotten 10",
       false, ""},
      {"heap cut short", shortHeap.Bytes(), 0,
       "blockread error stringz 200 " + std::to_string(shortHeap.heap.size()), true, "SHORT"},
      {"overrides cut short", overrides.Bytes().substr(0, 66 + 5), 0,
       "blockread error orides-readarea", true, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    test::TestDoor u;
    u.door.params.areaBase = u.dir / "marea";
    u.dir.Write("marea.dat", good + c.tail);
    u.dir.Write("marea.idx", Index({0, static_cast<uint32_t>(good.size() + c.skip)}));
    test::StartTrace(u.door);
    test::LoadAreas(u.door);
    ASSERT_EQ(AreaCount(u.door.areas), 2);
    EXPECT_EQ(AreaTag(u.door.areas, 1), "GOOD");
    EXPECT_EQ(AreaUsable(u.door.areas, 2), c.usable);
    EXPECT_EQ(AreaTag(u.door.areas, 2), c.tag);
    EXPECT_EQ(test::TraceLines(u).back(), c.trace);
  }
}

// A missing index is logged without an exit and leaves no areas; the trace stops after "index file
// reset".
TEST_F(AreaTableTest, MissingIndexGoesOnWithNoAreas) {
  test::StartTrace(t.door);
  t.dir.Write("marea.dat", Area("ONE").Bytes());
  EXPECT_EQ(test::ExitCodeOf([&] { test::LoadAreas(t.door); }), -1);
  EXPECT_EQ(AreaCount(t.door.areas), 0);
  const std::string log = test::ErrorLogText(t);
  EXPECT_NE(log.find("IO error on " + (t.dir / "marea") + ".idx\r\n"), std::string::npos);
  EXPECT_EQ(log.find("Exiting"), std::string::npos);
  EXPECT_EQ(Trace().back(), "index file reset");
}

// A missing data file is logged and stops the door at 255.
TEST_F(AreaTableTest, MissingDataFileStopsTheDoor) {
  t.dir.Write("marea.idx", Index({0}));
  t.door.config.ReadMode = 0x40;
  EXPECT_EQ(test::ExitCodeOf([&] { test::LoadAreas(t.door); }), 255);
  EXPECT_NE(test::ErrorLogText(t).find("IO error on " + (t.dir / "marea") +
                                       ".dat\r\nExiting At ErrorLevel 255\r\n"),
            std::string::npos);
}

TEST_F(AreaTableTest, ReadsInReadMode) {
  test::RecordingDoor f;
  f.door.params.areaBase = f.base.dir / "marea";
  f.base.dir.Write("marea.dat", Area("ONE").Bytes());
  f.base.dir.Write("marea.idx", Index({0}));
  f.door.config.ReadMode = 0x40;
  f.fs.denyNext = 999;
  test::LoadAreas(f.door);
  EXPECT_EQ(AreaTag(f.door.areas, 1), "ONE");
  // Every open the load makes uses the configured ReadMode.
  EXPECT_EQ(f.fs.modes, std::vector<platform::OpenMode>(1001, 0x40));  // index, then data
}

// A failing close of the index is logged without an exit, and the data still loads.
TEST_F(AreaTableTest, AFailingIndexCloseIsLoggedAndTheLoadGoesOn) {
  test::RecordingDoor f;
  f.door.params.areaBase = f.base.dir / "marea";
  f.base.dir.Write("marea.dat", Area("ONE").Bytes());
  f.base.dir.Write("marea.idx", Index({0}));
  f.fs.closeError = platform::fserr::kGeneral;
  EXPECT_EQ(test::ExitCodeOf([&] { test::LoadAreas(f.door); }), -1);
  EXPECT_EQ(AreaTag(f.door.areas, 1), "ONE");
  const std::string log = test::ErrorLogText(f.base);
  EXPECT_NE(log.find("ioerror closing indexfile \r\n"), std::string::npos);
  EXPECT_EQ(log.find("Exiting"), std::string::npos);
}

// Each call appends the area's tag and a newline. Area 3 does not exist and writes nothing, and a
// path whose directories are missing is neither created nor written.
TEST_F(AreaTableTest, EchoTossAppendsOneLinePerCall) {
  WriteAreas(t, {Area("FIRST"), Area("SECOND")});
  test::LoadAreas(t.door);
  RecordEchoToss(t.door.os.fs, t.door.params.echoTossLog255, t.door.areas, 2);
  RecordEchoToss(t.door.os.fs, t.door.params.echoTossLog255, t.door.areas, 1);
  RecordEchoToss(t.door.os.fs, t.door.params.echoTossLog255, t.door.areas, 2);
  RecordEchoToss(t.door.os.fs, t.door.params.echoTossLog255, t.door.areas, 3);  // no such area
  EXPECT_EQ(t.dir.Read("echotoss.log"), "SECOND\nFIRST\nSECOND\n");

  t.door.params.echoTossLog255 = t.dir / "no/such/dir/echotoss.log";
  RecordEchoToss(t.door.os.fs, t.door.params.echoTossLog255, t.door.areas, 1);  // cannot be created: nothing happens
  EXPECT_FALSE(t.dir.Exists("no"));
}

}  // namespace
}  // namespace brim
