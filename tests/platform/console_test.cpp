/*
 * Covers the in-memory console's key queue and the code page 437 conversions. MemoryConsole
 * answers ReadKey from keys pushed beforehand, and an extended key arrives as two reads: a 0, then
 * its scan code. Cp437ToUnicode maps a byte to the glyph it shows, and UnicodeToCp437 maps back,
 * or gives -1 when there is no such byte.
 */
#include "platform/console.h"

#include <gtest/gtest.h>

#include "platform/cp437.h"

namespace brim::platform {
namespace {

TEST(MemoryConsole, ExtendedKeysComeAsZeroAndScanCode) {
  MemoryConsole c;
  EXPECT_FALSE(c.KeyPressed());
  EXPECT_EQ(c.ReadKey(), 0);
  c.PushKeys("a");
  c.PushExtended(scan::kAltC);
  EXPECT_EQ(c.ReadKey(), 'a');
  EXPECT_TRUE(c.KeyPressed());
  EXPECT_EQ(c.ReadKey(), 0);
  EXPECT_EQ(c.ReadKey(), 46);
  EXPECT_FALSE(c.KeyPressed());
}

TEST(Cp437, GlyphsAndTypedCharacters) {
  EXPECT_EQ(Cp437ToUnicode(0), U' ');
  EXPECT_EQ(Cp437ToUnicode(1), U'☺');
  EXPECT_EQ(Cp437ToUnicode('A'), U'A');
  EXPECT_EQ(Cp437ToUnicode(127), U'⌂');
  EXPECT_EQ(Cp437ToUnicode(0x80), U'Ç');
  EXPECT_EQ(Cp437ToUnicode(0xB3), U'│');
  EXPECT_EQ(Cp437ToUnicode(0xC4), U'─');
  EXPECT_EQ(Cp437ToUnicode(0xDB), U'█');
  EXPECT_EQ(Cp437ToUnicode(0xF9), U'∙');
  EXPECT_EQ(Cp437ToUnicode(0xFF), U'\u00A0');
  // Every upper-half byte survives the round trip, so the two directions agree on all 128 of them.
  for (int b = 128; b < 256; ++b)
    EXPECT_EQ(UnicodeToCp437(Cp437ToUnicode(static_cast<uint8_t>(b))), b);
  EXPECT_EQ(UnicodeToCp437(U'ä'), 0x84);
  EXPECT_EQ(UnicodeToCp437(U'€'), -1);
}

}  // namespace
}  // namespace brim::platform
