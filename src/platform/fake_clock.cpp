/*
 * Implements FakeClock with one millisecond count since 1970-01-01 in fake local time. The
 * constructor and Set turn a date into that count, and Now turns it back into date, time of day
 * and weekday.
 */
#include "platform/clock.h"

namespace brim::platform {
namespace {

constexpr int64_t kMsPerDay = 86'400'000;

// Days since 1970-01-01 of a proleptic Gregorian date, and back.
int64_t DaysFromCivil(int64_t y, int64_t m, int64_t d) {
  // Years are counted from March, so a leap day falls at the end of the year. Tracing 1970-01-01
  // gives era 4, yoe 369, doy 306 and doe 135080, and 4 * 146097 + 135080 - 719468 = 0.
  y -= m <= 2;
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const int64_t yoe = y - era * 400;
  const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

void CivilFromDays(int64_t z, int64_t& y, int64_t& m, int64_t& d) {
  z += 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const int64_t doe = z - era * 146097;
  const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const int64_t mp = (5 * doy + 2) / 153;
  d = doy - (153 * mp + 2) / 5 + 1;
  m = mp < 10 ? mp + 3 : mp - 9;
  y = yoe + era * 400 + (m <= 2);
}

// Rounds toward minus infinity: FloorDiv(-1, 86400000) is -1, not 0.
int64_t FloorDiv(int64_t a, int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

int64_t ToMs(uint16_t year, uint16_t month, uint16_t day, uint16_t hour, uint16_t minute,
             uint16_t second) {
  return DaysFromCivil(year, month, day) * kMsPerDay +
         ((hour * 60 + minute) * 60 + second) * int64_t{1000};
}

}  // namespace

FakeClock::FakeClock(uint16_t year, uint16_t month, uint16_t day, uint16_t hour, uint16_t minute,
                     uint16_t second)
    : ms_(ToMs(year, month, day, hour, minute, second)), startMs_(ms_) {}

void FakeClock::Set(uint16_t year, uint16_t month, uint16_t day, uint16_t hour, uint16_t minute,
                    uint16_t second) {
  // Setting the time is not sleeping: ElapsedMs stays as it was.
  const int64_t to = ToMs(year, month, day, hour, minute, second);
  // Moving the start by the same jump keeps ms_ - startMs_ unchanged.
  startMs_ += to - ms_;
  ms_ = to;
}

ClockReading FakeClock::Now() {
  const int64_t days = FloorDiv(ms_, kMsPerDay);
  // Never negative because days was floored: ms_ = -1 gives day -1 and inDay 86399999, which reads
  // as 23:59:59.99 on 1969-12-31.
  const int64_t inDay = ms_ - days * kMsPerDay;
  int64_t y, m, d;
  CivilFromDays(days, y, m, d);
  ClockReading r;
  r.year = static_cast<uint16_t>(y);
  r.month = static_cast<uint16_t>(m);
  r.day = static_cast<uint16_t>(d);
  r.hour = static_cast<uint16_t>(inDay / 3'600'000);
  r.minute = static_cast<uint16_t>(inDay / 60'000 % 60);
  r.second = static_cast<uint16_t>(inDay / 1000 % 60);
  r.hundredths = static_cast<uint16_t>(inDay % 1000 / 10);
  // days % 7 is negative for days before 1970, and adding 7 brings it back into range. Day -1
  // gives (-1 + 7 + 4) % 7 = 3, a Wednesday.
  r.weekday = static_cast<uint8_t>(((days % 7) + 7 + 4) % 7);  // 1970-01-01 was a Thursday
  return r;
}

}  // namespace brim::platform
