/*
 * Tests for the calendar helpers. They cover building a DateTime and text from a platform clock
 * reading, the packed 32-bit date-time, conversion to and from Unix seconds, Julian day numbers,
 * date validation and a single CRC-32 step. The At helper lets each case state its moment on one
 * line.
 */
#include "util/dates.h"

#include <gtest/gtest.h>

#include "platform/clock.h"

namespace brim::util {
namespace {

// Sets the six date and time fields of a reading; seconds default to 0 because most cases ignore
// them.
platform::ClockReading At(uint16_t year, uint16_t month, uint16_t day, uint16_t hour,
                          uint16_t minute, uint16_t second = 0) {
  platform::ClockReading r;
  r.year = year, r.month = month, r.day = day, r.hour = hour, r.minute = minute, r.second = second;
  return r;
}

TEST(DateTexts, TodayAndNow) {
  // DateString uses the given separator and a two-digit year; TodayText uses '/'.
  EXPECT_EQ(DateString(At(2000, 3, 5, 0, 0), '-'), "03-05-00");
  EXPECT_EQ(TodayText(At(1999, 12, 31, 0, 0)), "12/31/99");
  EXPECT_EQ(FromClock(At(2001, 2, 3, 4, 5, 6)), (DateTime{2001, 2, 3, 4, 5, 6}));

  // NowText uses a 12-hour clock. Hour 0 reads as 12am, hour 12 as 12pm, and single-digit hours
  // are space-padded, so 21:05 gives " 9:05pm".
  struct Case {
    uint16_t hour, minute;
    const char* want;
  } cases[] = {
      {0, 30, "12:30am"}, {12, 0, "12:00pm"}, {21, 5, " 9:05pm"},
      {9, 5, " 9:05am"},  {11, 59, "11:59am"}, {23, 59, "11:59pm"},
  };
  for (const Case& c : cases) EXPECT_EQ(NowText(At(2000, 1, 1, c.hour, c.minute)), c.want);
}

TEST(PackedDateTime, BitLayoutAndTexts) {
  // 5 March 2000 13:07:09; seconds are kept in two-second steps.
  const uint32_t packed = 0x286568E4;
  EXPECT_EQ(PackDateTime({2000, 3, 5, 13, 7, 9}), packed);
  // Packing stores seconds halved, so 9 becomes 4 and unpacks as 8; both texts then show the even
  // second.
  EXPECT_EQ(UnpackDateTime(packed), (DateTime{2000, 3, 5, 13, 7, 8}));
  EXPECT_EQ(PackedDateText(packed), "03-05-00");
  EXPECT_EQ(PackedTimeText(packed), "13:07:08");
  // An all-zero value reads as month 0, day 0 and year 80, so the year field counts from 1980.
  EXPECT_EQ(PackedDateText(0), "00-00-80");
  // With all bits set the field maxima show unchecked: 31 hours, 63 minutes and 62 seconds (31
  // steps of two).
  EXPECT_EQ(PackedTimeText(0xFFFFFFFF), "31:63:62");
}

TEST(UnixTime, ToDateTime) {
  struct Case {
    int32_t t;
    DateTime want;
  } cases[] = {
      {0, {1970, 1, 1, 0, 0, 0}},
      {86399, {1970, 1, 1, 23, 59, 59}},
      {68169600, {1972, 2, 29, 0, 0, 0}},
      {951782400, {2000, 2, 29, 0, 0, 0}},
      {951868800, {2000, 3, 1, 0, 0, 0}},
      {978220800, {2000, 12, 31, 0, 0, 0}},
      {2147483647, {2038, 1, 19, 3, 14, 7}},
      // Before 1970 only a damaged record can hold; it reads as the epoch.
      {-1, {1970, 1, 1, 0, 0, 0}},
      {INT32_MIN, {1970, 1, 1, 0, 0, 0}},
  };
  for (const Case& c : cases) EXPECT_EQ(UnixToDateTime(c.t), c.want) << c.t;
}

TEST(UnixTime, FromDateTimeAndBack) {
  EXPECT_EQ(DateTimeToUnix({2000, 3, 1, 0, 0, 0}), 951868800);
  EXPECT_EQ(DateTimeToUnix({1970, 1, 1, 0, 0, 0}), 0);
  EXPECT_EQ(DateTimeToUnix({1973, 1, 1, 0, 0, 0}), 94694400);
  // Every listed value survives the round trip, including both sides of a leap-day midnight and
  // INT32_MAX. Negative times are left out because they read back as the epoch, 0.
  for (int32_t t : {0, 59, 3600, 68169599, 68169600, 951782399, 1234567890, 2147483647})
    EXPECT_EQ(DateTimeToUnix(UnixToDateTime(t)), t) << t;
}

// JulianToDate writes through its reference arguments. One step is one day, so 2451604 is 59 days
// after 2451545 (1 January 2000), giving 29 February. The 1900 pair goes straight from 28 February
// to 1 March.
TEST(JulianToDate, Table) {
  struct Case {
    int32_t j;
    uint16_t year, month, day;
  } cases[] = {
      {2451545, 2000, 1, 1},  {2440588, 1970, 1, 1},  {2451604, 2000, 2, 29},
      {2415079, 1900, 2, 28}, {2415080, 1900, 3, 1},  {2299161, 1582, 10, 15},
      {2488069, 2099, 12, 31},
  };
  for (const Case& c : cases) {
    uint16_t y = 0, m = 0, d = 0;
    JulianToDate(c.j, y, m, d);
    EXPECT_EQ((DateTime{y, m, d}), (DateTime{c.year, c.month, c.day})) << c.j;
  }
}

// Unlike JulianToDate, ValidDate takes every year divisible by four as a leap year, so it accepts
// 29 February 1900.
TEST(ValidDate, EveryFourthYearIsLeap) {
  EXPECT_TRUE(ValidDate(1900, 2, 29));
  EXPECT_TRUE(ValidDate(2000, 2, 29));
  EXPECT_FALSE(ValidDate(2001, 2, 29));
  EXPECT_FALSE(ValidDate(2000, 4, 31));
  EXPECT_TRUE(ValidDate(2000, 12, 31));
  EXPECT_FALSE(ValidDate(2000, 0, 1));
  EXPECT_FALSE(ValidDate(2000, 13, 1));
  EXPECT_FALSE(ValidDate(2000, 1, 0));
}

TEST(Crc32Step, StandardCheckValue) {
  uint32_t crc = 0xFFFFFFFF;
  // Starting from all ones and inverting at the end gives the standard CRC-32, whose check value
  // over "123456789" is 0xCBF43926.
  for (char c : std::string("123456789")) crc = Crc32Step(static_cast<uint8_t>(c), crc);
  EXPECT_EQ(~crc, 0xCBF43926u);
}

}  // namespace
}  // namespace brim::util
