// Date and time texts and conversions (PC packed date-times, Unix time,
// Julian day numbers). Every year divisible by 4 is a leap year, as in the
// stored files the door shares with other programs (right from 1901 to
// 2099). Pure functions: the current time comes in as a clock reading.
#pragma once

#include <cstdint>
#include <string>

namespace brim::platform {
struct ClockReading;
}

namespace brim::util {

struct DateTime {
  uint16_t year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
  bool operator==(const DateTime&) const = default;
};

DateTime FromClock(const platform::ClockReading& r);

// MM<sep>DD<sep>YY of the given day.
std::string DateString(const platform::ClockReading& now, char sep);
std::string TodayText(const platform::ClockReading& now);  // MM/DD/YY
// 12-hour clock, hour blank-padded to 2, "am" before noon: " 9:05pm".
std::string NowText(const platform::ClockReading& now);

// PC packed date-time: bits 25-31 year-1980, 21-24 month, 16-20 day,
// 11-15 hour, 5-10 minute, 0-4 seconds/2.
uint32_t PackDateTime(const DateTime& dt);
DateTime UnpackDateTime(uint32_t packed);
std::string PackedDateText(uint32_t packed);  // MM-DD-YY
std::string PackedTimeText(uint32_t packed);  // HH:MM:SS

// Seconds since 1 January 1970 00:00; a time before that gives that moment.
DateTime UnixToDateTime(int32_t t);
// Wraps to 32 bits beyond 2038, as the stored field does.
int32_t DateTimeToUnix(const DateTime& dt);
// Gregorian date of a Julian day number (day 2451545 is 1 January 2000).
void JulianToDate(int32_t j, uint16_t& year, uint16_t& month, uint16_t& day);
bool ValidDate(uint16_t year, uint16_t month, uint16_t day);

// One step of the common CRC-32 (reflected polynomial EDB88320h).
uint32_t Crc32Step(uint8_t b, uint32_t running);

}  // namespace brim::util
