// The sample BBS's message bases, written by the generator through the
// stores, read back through them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "msgbase/fido_base.h"
#include "msgbase/squish_base.h"
#include "sample_bbs/sample_bbs.h"
#include "squish_check.h"
#include "squish_fixture.h"

namespace brim::test {
namespace {

// The sample is written twice, and each area must then look as after a single write. Division
// markers and base type 1 areas (opened as Fido bases below) are skipped. Every other area must
// pass CheckSquishBase with no problems, and its messages must read back in sample order.
TEST(SampleBases, SquishAreasHoldTheirMessages) {
  TestDoor t;
  const sample::SampleBbs bbs = sample::DefaultSample(t.dir.path());
  sample::WriteSampleBbs(bbs);
  sample::WriteSampleBbs(bbs);  // written again: replaced, not added to
  for (const sample::SampleArea& area : bbs.areas) {
    if ((area.attributes & (sample::attr::kDivisionStart | sample::attr::kDivisionEnd)) ||
        area.baseType == 1)
      continue;
    SCOPED_TRACE(area.tag);
    // area.path lies under the test directory, so cutting that prefix and its slash gives the
    // relative name Read expects.
    const std::string sqd = t.dir.Read(area.path.substr(t.dir.path().size() + 1) + ".SQD");
    const std::string sqi = t.dir.Read(area.path.substr(t.dir.path().size() + 1) + ".SQI");
    EXPECT_EQ(CheckSquishBase(sqd, sqi), std::vector<std::string>{});

    SquishBase base(t.door.store);
    base.SetBasePath(area.path);
    ASSERT_EQ(base.OpenBase(), Error{});
    size_t i = 0;
    for (base.SeekFrom(1); base.AtMessage(); base.SeekNext(), ++i) {
      while (i < area.messages.size() && area.messages[i].deleted) ++i;
      ASSERT_LT(i, area.messages.size());
      const sample::SampleMessage& m = area.messages[i];
      base.ReadHeader();
      EXPECT_EQ(base.FromName(), m.from);
      EXPECT_EQ(base.ToName(), m.to);
      EXPECT_EQ(base.TestPrivate(), m.isPrivate);
      EXPECT_EQ(base.TestFileAttached(), m.fileAttached);
      EXPECT_FALSE(base.TestEchoPending());
      EXPECT_EQ(base.DateText(), m.date);
      EXPECT_EQ(ReadText(base), m.text);
    }
  }
}

// The count must match the sample, and the final check on i shows that the walk visited each
// message once.
TEST(SampleBases, FidoAreaHoldsItsMessages) {
  TestDoor t;
  const sample::SampleBbs bbs = sample::DefaultSample(t.dir.path());
  sample::WriteSampleBbs(bbs);
  sample::WriteSampleBbs(bbs);
  for (const sample::SampleArea& area : bbs.areas) {
    if (area.baseType != 1) continue;
    SCOPED_TRACE(area.tag);
    FidoBase base(t.door.store);
    base.SetBasePath(area.path);
    ASSERT_EQ(base.OpenBase(), Error{});
    EXPECT_EQ(base.MessageCount(), static_cast<int32_t>(area.messages.size()));
    size_t i = 0;
    for (base.SeekFrom(1); base.AtMessage(); base.SeekNext(), ++i) {
      ASSERT_LT(i, area.messages.size());
      base.ReadHeader();
      EXPECT_EQ(base.MessageNumber(), static_cast<int32_t>(i + 2));  // 1.msg is the tossers'
      EXPECT_EQ(base.ToName(), area.messages[i].to);
      EXPECT_EQ(base.TestPrivate(), area.messages[i].isPrivate);
      base.RewindText();
      EXPECT_FALSE(base.ReadLine(78).empty());
    }
    EXPECT_EQ(i, area.messages.size());
  }
}

// Offset 112 of local.SQD holds the first free frame, which must be set once the sample's deleted
// message is written. The netmail area's first message must keep both addresses apart.
TEST(SampleBases, DeletedMessageStartsTheFreeChain) {
  TestDoor t;
  const sample::SampleBbs bbs = sample::DefaultSample(t.dir.path());
  sample::WriteSampleBbs(bbs);
  const std::string sqd = t.dir.Read("bbs/msg/local.SQD");
  EXPECT_NE(U32At(sqd, 112), 0u);  // first free frame

  SquishBase base(t.door.store);
  base.SetBasePath(t.dir / "bbs/msg/netmail");
  ASSERT_EQ(base.OpenBase(), Error{});
  base.SeekFrom(1);
  base.ReadHeader();
  NetAddress orig, dest;
  base.OrigAddress(orig);
  base.DestAddress(dest);
  EXPECT_EQ(dest, (NetAddress{1, 234, 5, 0}));
  EXPECT_EQ(orig, (NetAddress{2, 345, 6, 0}));
}

}  // namespace
}  // namespace brim::test
