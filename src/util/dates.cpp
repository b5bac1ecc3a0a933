/*
 * Converts between broken-down date-times, PC packed date-times, Unix seconds and Julian day
 * numbers, and renders the short date and time texts. LeapYear's every-fourth-year rule feeds
 * MonthLength, which both Unix conversions and ValidDate share, so they agree on one calendar.
 * Crc32Step looks up a 256-entry table that is built at compile time.
 */
#include "util/dates.h"

#include <array>

#include "platform/clock.h"
#include "util/strings.h"

namespace brim::util {

namespace {

bool LeapYear(int64_t year) { return year % 4 == 0; }

// month must be 1 to 12 because it indexes kDays. ValidDate tests the range before calling, and
// both Unix conversions keep month inside it.
int64_t MonthLength(int64_t year, int month) {
  static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && LeapYear(year) ? 29 : kDays[month - 1];
}

std::string TwoDigits(unsigned n) {
  // Keeps the last two digits: 2000 gives "00" and 7 gives "07".
  n %= 100;
  return {static_cast<char>('0' + n / 10), static_cast<char>('0' + n % 10)};
}

// "AA<sep>BB<sep>CC", each two digits: a packet writer asks for two such
// texts for every message.
std::string ThreePairs(unsigned a, unsigned b, unsigned c, char sep) {
  const unsigned pairs[] = {a % 100, b % 100, c % 100};
  // The separators sit at indexes 2 and 5. Month 5, day 2, year 2000 with '-' gives "05-02-00".
  std::string s(8, sep);
  for (size_t i = 0; i < 3; ++i) {
    s[3 * i] = static_cast<char>('0' + pairs[i] / 10);
    s[3 * i + 1] = static_cast<char>('0' + pairs[i] % 10);
  }
  return s;
}

constexpr std::array<uint32_t, 256> MakeCrcTable() {
  std::array<uint32_t, 256> table{};
  for (uint32_t i = 0; i < 256; ++i) {
    uint32_t c = i;
    // Each entry is eight reflected shift-and-xor steps done ahead of time, so Crc32Step needs one
    // lookup per byte.
    for (int k = 0; k < 8; ++k) c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    table[i] = c;
  }
  return table;
}

constexpr std::array<uint32_t, 256> kCrcTable = MakeCrcTable();

}  // namespace

DateTime FromClock(const platform::ClockReading& r) {
  return DateTime{r.year, r.month, r.day, r.hour, r.minute, r.second};
}

std::string DateString(const platform::ClockReading& now, char sep) {
  return TwoDigits(now.month) + sep + TwoDigits(now.day) + sep + TwoDigits(now.year);
}

std::string TodayText(const platform::ClockReading& now) { return DateString(now, '/'); }

std::string NowText(const platform::ClockReading& now) {
  unsigned hour = now.hour % 12;
  // Hour 0 shows as 12 (am) and hour 12 as 12 (pm). Hour 13 shows as " 1" with "pm".
  if (hour == 0) hour = 12;
  return PadLeft(IntToStr(hour), 2, ' ') + ":" + TwoDigits(now.minute) +
         (now.hour < 12 ? "am" : "pm");
}

uint32_t PackDateTime(const DateTime& dt) {
  // year-1980 is kept to 7 bits, so only 1980 to 2107 survive. Seconds are halved and an odd
  // second is lost, so 14:30:15 packs second 7 and unpacks as 14:30:14.
  return (static_cast<uint32_t>(dt.year - 1980) & 0x7F) << 25 | (dt.month & 0xFu) << 21 |
         (dt.day & 0x1Fu) << 16 | (dt.hour & 0x1Fu) << 11 | (dt.minute & 0x3Fu) << 5 |
         ((dt.second / 2u) & 0x1Fu);
}

DateTime UnpackDateTime(uint32_t p) {
  return DateTime{static_cast<uint16_t>(1980 + (p >> 25)),   static_cast<uint16_t>((p >> 21) & 0xF),
                  static_cast<uint16_t>((p >> 16) & 0x1F),   static_cast<uint16_t>((p >> 11) & 0x1F),
                  static_cast<uint16_t>((p >> 5) & 0x3F),    static_cast<uint16_t>((p & 0x1F) * 2)};
}

std::string PackedDateText(uint32_t packed) {
  const DateTime d = UnpackDateTime(packed);
  return ThreePairs(d.month, d.day, d.year, '-');
}

std::string PackedTimeText(uint32_t packed) {
  const DateTime d = UnpackDateTime(packed);
  return ThreePairs(d.hour, d.minute, d.second, ':');
}

DateTime UnixToDateTime(int32_t t) {
  // Times before 1970 come only from damaged records; they would give a
  // second of -1 and worse.
  int64_t left = t < 0 ? 0 : t;
  int64_t year = 1970;
  while (left >= (LeapYear(year) ? 366 : 365) * 86400LL) left -= (LeapYear(year++) ? 366 : 365) * 86400LL;
  int month = 1;
  while (left >= MonthLength(year, month) * 86400) left -= MonthLength(year, month++) * 86400;
  DateTime dt;
  dt.year = static_cast<uint16_t>(year);
  dt.month = static_cast<uint16_t>(month);
  dt.day = static_cast<uint16_t>(1 + left / 86400);
  left %= 86400;
  dt.hour = static_cast<uint16_t>(left / 3600);
  dt.minute = static_cast<uint16_t>(left % 3600 / 60);
  dt.second = static_cast<uint16_t>(left % 60);
  return dt;
}

int32_t DateTimeToUnix(const DateTime& dt) {
  int64_t days = dt.day - 1;
  for (int m = 1; m < dt.month && m <= 12; ++m) days += MonthLength(dt.year, m);
  days += 365LL * (dt.year - 1970);
  // Years divisible by 4 from 1972 up to, not including, this year.
  if (dt.year > 1972) days += (dt.year - 1) / 4 - 1971 / 4;
  int64_t seconds = dt.second + 60LL * dt.minute + 3600LL * dt.hour + 86400 * days;
  // The trip through uint32_t wraps values past 2^31 instead of overflowing a signed type.
  return static_cast<int32_t>(static_cast<uint32_t>(seconds));
}

void JulianToDate(int32_t j, uint16_t& year, uint16_t& month, uint16_t& day) {
  // The intermediate year starts in March: m runs 0 to 11, and 10 and 11 are January and February
  // of the next year. j = 2451545 gives y = 19, yy = 99, m = 10 and day 1, so month 1 of 1999+1 =
  // 2000.
  int64_t a = 4LL * j - 6884477;
  int64_t y = a / 146097;
  int64_t d = (a % 146097) / 4;
  a = 4 * d + 3;
  int64_t yy = a / 1461;
  d = (a % 1461 + 4) / 4;
  int64_t m = (5 * d - 3) / 153;
  day = static_cast<uint16_t>(((5 * d - 3) % 153 + 5) / 5);
  int64_t fullYear = 100 * y + yy;
  if (m < 10) {
    month = static_cast<uint16_t>(m + 3);
  } else {
    month = static_cast<uint16_t>(m - 9);
    ++fullYear;
  }
  year = static_cast<uint16_t>(fullYear);
}

bool ValidDate(uint16_t year, uint16_t month, uint16_t day) {
  return month >= 1 && month <= 12 && day >= 1 && day <= MonthLength(year, month);
}

uint32_t Crc32Step(uint8_t b, uint32_t running) {
  // There is no initial or final inversion here; the caller chooses the starting value and whether
  // to invert.
  return (running >> 8) ^ kCrcTable[(running ^ b) & 0xFF];
}

}  // namespace brim::util
