/*
 * Checks the fake clock's calendar arithmetic, and checks the system clock against the C library.
 * FakeClock starts at a given local date and time and moves by AdvanceMs, SleepMs, AdvanceSeconds
 * or Set. Now returns a ClockReading, which Text renders for comparison. ElapsedMs counts only the
 * moves, not Set. The system clock's reading is bracketed by two time() calls converted with
 * localtime_r.
 */
#include <time.h>

#include <gtest/gtest.h>

#include <chrono>

#include "platform/clock.h"

namespace brim::platform {
namespace {

// Renders a reading as the date, the time to hundredths and the weekday number, so one string
// comparison checks every field.
std::string Text(const ClockReading& r) {
  char buf[64];
  snprintf(buf, sizeof buf, "%04u-%02u-%02u %02u:%02u:%02u.%02u w%u", r.year, r.month, r.day,
           r.hour, r.minute, r.second, r.hundredths, r.weekday);
  return buf;
}

TEST(FakeClockTest, CalendarAcrossMidnightMonthsAndYears) {
  // Weekday 0 is Sunday: 2000-03-05 was a Sunday and reads w0. Hundredths are truncated, not
  // rounded: 03:14:07 plus 1234 ms reads 08.23, and a step of -1 ms from midnight reads
  // 23:59:59.99 of the day before.
  struct Case {
    uint16_t y, mo, d, h, mi, s;
    int64_t advanceMs;
    const char* expected;
  } cases[] = {
      {2000, 3, 5, 12, 0, 0, 0, "2000-03-05 12:00:00.00 w0"},
      {2000, 3, 5, 23, 59, 59, 1000, "2000-03-06 00:00:00.00 w1"},
      {1999, 12, 31, 23, 59, 59, 999, "1999-12-31 23:59:59.99 w5"},
      {1999, 12, 31, 23, 59, 59, 1000, "2000-01-01 00:00:00.00 w6"},
      {2000, 2, 28, 23, 0, 0, 3'600'000, "2000-02-29 00:00:00.00 w2"},  // 400-year leap
      {2100, 2, 28, 23, 0, 0, 3'600'000, "2100-03-01 00:00:00.00 w1"},  // no leap day
      {2024, 2, 29, 12, 0, 0, 365LL * 86'400'000, "2025-02-28 12:00:00.00 w5"},
      {2023, 4, 30, 0, 0, 0, -1, "2023-04-29 23:59:59.99 w6"},
      {1970, 1, 1, 0, 0, 0, -1000, "1969-12-31 23:59:59.00 w3"},
      {2038, 1, 19, 3, 14, 7, 1234, "2038-01-19 03:14:08.23 w2"},
  };
  for (const auto& tc : cases) {
    FakeClock clock(tc.y, tc.mo, tc.d, tc.h, tc.mi, tc.s);
    clock.AdvanceMs(tc.advanceMs);
    EXPECT_EQ(Text(clock.Now()), tc.expected);
  }
}

TEST(FakeClockTest, SleepAdvancesAndSetDoesNotCountAsElapsed) {
  // The clock moves 450 ms and then 60 s, from 23:59:00 to 00:00:00.45 of the next day. Set then
  // jumps to 2001 without changing ElapsedMs.
  FakeClock clock(2000, 3, 5, 23, 59, 0);
  clock.SleepMs(450);
  clock.AdvanceSeconds(60);
  EXPECT_EQ(clock.ElapsedMs(), 60'450);
  EXPECT_EQ(Text(clock.Now()), "2000-03-06 00:00:00.45 w1");
  clock.Set(2001, 1, 1, 0, 0, 0);
  EXPECT_EQ(clock.ElapsedMs(), 60'450);
  EXPECT_EQ(Text(clock.Now()), "2001-01-01 00:00:00.00 w1");
}

TEST(SystemClockTest, ReadsLocalTimeAndSleeps) {
  auto clock = MakeSystemClock();
  time_t before = time(nullptr);
  ClockReading r = clock->Now();
  time_t after = time(nullptr);
  tm a{}, b{};
  localtime_r(&before, &a);
  localtime_r(&after, &b);
  // Packs a date and time into one mixed-radix number whose order matches time order. It is not a
  // count of seconds: months get 13 slots and days 32, so the one-based fields never spill into
  // the next field.
  auto stamp = [](int y, int mo, int d, int h, int mi, int s) {
    return ((((int64_t{y} * 13 + mo) * 32 + d) * 24 + h) * 60 + mi) * 60 + s;
  };
  const int64_t got = stamp(r.year, r.month, r.day, r.hour, r.minute, r.second);
  EXPECT_GE(got, stamp(a.tm_year + 1900, a.tm_mon + 1, a.tm_mday, a.tm_hour, a.tm_min, a.tm_sec));
  EXPECT_LE(got, stamp(b.tm_year + 1900, b.tm_mon + 1, b.tm_mday, b.tm_hour, b.tm_min, b.tm_sec));
  // The reading may fall on either side of midnight between the two time() calls, so either
  // weekday passes.
  EXPECT_TRUE(r.weekday == a.tm_wday || r.weekday == b.tm_wday);
  EXPECT_LT(r.hundredths, 100);

  // The interval is measured with steady_clock, so a change of the wall clock cannot shorten it.
  auto start = std::chrono::steady_clock::now();
  clock->SleepMs(20);
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(20));
}

}  // namespace
}  // namespace brim::platform
