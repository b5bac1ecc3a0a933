/*
 * Checks that PutU16 and PutU32 store the low byte first and that GetU16 and GetU32 read the same
 * values back.
 */
#include <gtest/gtest.h>

#include "util/bytes.h"

namespace brim::util {
namespace {

TEST(Bytes, LittleEndianRoundTrip) {
  uint8_t buf[6] = {};
  PutU16(buf, 0, 0x1234);
  PutU32(buf, 2, 0xA1B2C3D4);
  EXPECT_EQ(buf[0], 0x34);
  EXPECT_EQ(buf[5], 0xA1);
  EXPECT_EQ(GetU16(buf, 0), 0x1234);
  EXPECT_EQ(GetU32(buf, 2), 0xA1B2C3D4u);
}

}  // namespace
}  // namespace brim::util
