/*
 * Checks the two area-selection parsers: ParseOlc reads the text .olc, which has a global section
 * and one section per area, and ParsePdq reads the binary .pdq as a byte span. Both return an
 * AreaSelectionFile that tells whether the file is damaged and why, whether areas change, and
 * which tags it lists in file order.
 */
#include "bluewave/bluewave_offline.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/bluewave_reply_file.h"

namespace brim {
namespace {

using Tags = std::vector<std::string>;

// Each bracketed section after the global one yields its name as a tag, in order; the Scan lines
// inside those sections do not alter the result.
TEST(OlcFile, AsReadersWriteIt) {
  const AreaSelectionFile f = ParseOlc(
      "[Global Mail Host Configuration]\r\nAreaChanges = ON\r\n\r\n[LOCAL]\r\nScan = ALL\r\n\r\n"
      "[NETMAIL]\r\nScan = ALL\r\n\r\n[FIDOECHO]\r\nScan = PersOnly\r\n\r\n");
  EXPECT_FALSE(f.damaged);
  EXPECT_TRUE(f.changesAreas);
  EXPECT_EQ(f.tags, (Tags{"LOCAL", "NETMAIL", "FIDOECHO"}));
}

TEST(OlcFile, SwitchesCommentsAndBlanks) {
  struct Case {
    const char* name;
    std::string text;
    bool changes;
    Tags tags;
  };
  // Only the global section gives changes with no tags; comments after ';', tabs, any case and
  // "yes" are all accepted, and unknown keys are ignored. With FALSE or no keyword, a following
  // [ONE] section is not taken as a tag.
  const std::vector<Case> cases = {
      {"every area dropped", "[Global Mail Host Configuration]\r\nAreaChanges = ON\r\n", true, {}},
      {"the published section name, tabs and comments",
       "; made by hand\n[Global Mail Host Information]\n\tareachanges\t=\tyes ; all\n"
       "MenuHotKeys=TRUE\n[ ONE ]\n", true, {"ONE"}},
      {"area changes off", "[Global Mail Host Configuration]\r\nAreaChanges=FALSE\r\n[ONE]\r\n",
       false, {}},
      {"no area changes keyword", "[Global Mail Host Configuration]\r\nExpertMenus=ON\r\n[ONE]\r\n",
       false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const AreaSelectionFile f = ParseOlc(c.text);
    EXPECT_FALSE(f.damaged) << f.problem;
    EXPECT_EQ(f.changesAreas, c.changes);
    EXPECT_EQ(f.tags, c.tags);
  }
}

TEST(OlcFile, DamagedFilesAreRefused) {
  // Damaged cases: a keyword before any section, a value neither on nor off, an unclosed bracket,
  // a line without '=', and an empty section name.
  for (const char* text : {"AreaChanges = ON\r\n[ONE]\r\n", "[Global]\r\nAreaChanges = maybe\r\n",
                           "[Global]\r\nAreaChanges = ON\r\n[ONE\r\n",
                           "[Global]\r\nAreaChanges = ON\r\njust words\r\n", "[]\r\n"}) {
    SCOPED_TRACE(text);
    const AreaSelectionFile f = ParseOlc(text);
    EXPECT_TRUE(f.damaged);
    EXPECT_FALSE(f.problem.empty());
  }
}

std::string Pdq(uint16_t flags, const Tags& tags) { return test::PdqFile(flags, tags); }

AreaSelectionFile ParsePdqText(const std::string& b) {
  return ParsePdq(std::span(reinterpret_cast<const uint8_t*>(b.data()), b.size()));
}

TEST(PdqFile, TagsCountOnlyWithTheAreaChangesFlag) {
  // With the 0x0004 area-changes flag set, the tags are kept, the 21-character one whole, and the
  // extra 0x0001 bit changes nothing.
  AreaSelectionFile f = ParsePdqText(Pdq(0x0004 | 0x0001, {"LOCAL", "NETMAIL", std::string(21, 'T')}));
  EXPECT_FALSE(f.damaged);
  EXPECT_TRUE(f.changesAreas);
  EXPECT_EQ(f.tags, (Tags{"LOCAL", "NETMAIL", std::string(21, 'T')}));
  f = ParsePdqText(Pdq(0x0004, {}));
  EXPECT_TRUE(f.changesAreas);
  EXPECT_TRUE(f.tags.empty());
  // Without the area-changes flag, the listed tag is dropped.
  f = ParsePdqText(Pdq(0x0001, {"LOCAL"}));
  EXPECT_FALSE(f.changesAreas);
  EXPECT_TRUE(f.tags.empty());
}

TEST(PdqFile, APartHeaderOrRecordIsDamaged) {
  // A 677-byte file, a valid file followed by one stray byte, and an empty file are all damaged
  // and yield no tags.
  for (const std::string& b : {std::string(677, '\0'), Pdq(0x0004, {"ONE"}) + "X", std::string()}) {
    const AreaSelectionFile f = ParsePdqText(b);
    EXPECT_TRUE(f.damaged) << b.size();
    EXPECT_TRUE(f.tags.empty());
  }
}

}  // namespace
}  // namespace brim
