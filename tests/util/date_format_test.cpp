/*
 * Table-driven tests for the date and text helpers: FormatDateTime's pattern codes, month
 * abbreviations, network address text, fixed-width byte fields, the last-position search and the
 * identifier serial checksum. Each case gives an input and the exact expected output. A failing
 * case prints its pattern or input, so it can be found in the table.
 */
#include "util/date_format.h"

#include <gtest/gtest.h>

namespace brim::util {
namespace {

TEST(FormatDateTime, Table) {
  struct Case {
    const char* pattern;
    DateTime dt;
    const char* want;
  } cases[] = {
      {"dd/mm/yyyy", {1999, 1, 7, 0, 0, 0}, "07/01/1999"},
      {"HH:II", {2000, 1, 1, 9, 5, 0}, " 9:05"},
      {"YY-YY", {2000, 1, 1, 0, 0, 0}, "00-YY"},
      {"NNN", {2000, 13, 1, 0, 0, 0}, "???"},
      {"DD NNN YY  ", {2000, 3, 5, 0, 0, 0}, "05 Mar 00  "},
      {"yyyymmdd", {1999, 1, 7, 0, 0, 0}, "19990107"},
      {"YYYY", {12345, 1, 1, 0, 0, 0}, "1234"},
      {"YY", {99, 1, 1, 0, 0, 0}, "99"},
      {"MM/DD/YY HH:II:SS", {2001, 12, 24, 23, 4, 5}, "12/24/01 23:04:05"},
      // With "YYYY" anywhere, the first "YY" takes all four digits.
      {"YY YYYY", {2000, 1, 1, 0, 0, 0}, "2000YYY"},
      {"Date: DD dd", {2000, 1, 9, 0, 0, 0}, "Date: 09 dd"},
      {"nnn", {2000, 8, 1, 0, 0, 0}, "Aug"},
      {"", {2000, 1, 1, 0, 0, 0}, ""},
  };
  // Streaming the pattern labels a failing expectation; the empty pattern case expects an empty
  // result.
  for (const Case& c : cases) EXPECT_EQ(FormatDateTime(c.pattern, c.dt), c.want) << c.pattern;
}

TEST(MonthAbbreviation, InAndOutOfRange) {
  EXPECT_EQ(MonthAbbreviation(1), "Jan");
  EXPECT_EQ(MonthAbbreviation(12), "Dec");
  EXPECT_EQ(MonthAbbreviation(0), "???");
  EXPECT_EQ(MonthAbbreviation(13), "???");
}

// AddressText adds ".point" only when the point is non-zero, while AddressTextNoPoint drops it
// even when set. The 65535 case checks that all four 16-bit fields print in full as unsigned
// values.
TEST(AddressText, WithAndWithoutPoint) {
  EXPECT_EQ(AddressText({2, 250, 100, 0}), "2:250/100");
  EXPECT_EQ(AddressText({2, 250, 100, 7}), "2:250/100.7");
  EXPECT_EQ(AddressTextNoPoint({2, 250, 100, 0}), "2:250/100");
  EXPECT_EQ(AddressTextNoPoint({2, 250, 100, 7}), "2:250/100");
  EXPECT_EQ(AddressText({65535, 65535, 65535, 65535}), "65535:65535/65535.65535");
}

// FieldToString reads up to the given length and stops at the first NUL. StringToField copies at
// most length-1 characters and then writes a NUL, so the terminator always sits inside the given
// length.
TEST(FixedFields, ToAndFromString) {
  const uint8_t withNul[5] = {'A', 'B', 0, 'C', 'D'};
  const uint8_t full[5] = {'A', 'B', 'C', 'D', 'E'};
  EXPECT_EQ(FieldToString(withNul, 5), "AB");
  EXPECT_EQ(FieldToString(full, 5), "ABCDE");
  EXPECT_EQ(FieldToString(full, 0), "");

  uint8_t field[5] = {'x', 'x', 'x', 'x', 'x'};
  // Length 4 takes "ABC" plus the NUL into bytes 0 to 3; byte 4 lies outside the length and keeps
  // its 'x'.
  StringToField("ABCDEFG", 4, field);
  EXPECT_EQ(std::string(field, field + 5), std::string("ABC\0x", 5));
  StringToField("AB", 5, field);  // bytes after the NUL stay
  EXPECT_EQ(std::string(field, field + 5), std::string("AB\0\0x", 5));
  // A string exactly as long as the field still loses its last character to the NUL.
  StringToField("ABCD", 4, field);
  EXPECT_EQ(std::string(field, field + 5), std::string("ABC\0x", 5));
  // Length 1 leaves room only for the NUL.
  StringToField("", 1, field);
  EXPECT_EQ(field[0], 0);
}

// Positions count from 1 so that 0 can mean not found: the last 'a' in "banana" is at index 5 and
// is reported as 6.
TEST(LastPosition, CountsFromOne) {
  EXPECT_EQ(LastPosition('a', "banana"), 6u);
  EXPECT_EQ(LastPosition('b', "banana"), 1u);
  EXPECT_EQ(LastPosition('z', "banana"), 0u);
  EXPECT_EQ(LastPosition('a', ""), 0u);
}

TEST(IdentifierSerial, LengthByteThenUpperCasedAllButLast) {
  // Reference values: the common CRC-32 of the bytes, without its final
  // inversion.
  EXPECT_EQ(IdentifierSerial(""), 0x2DFD1072u);         // over byte 00
  EXPECT_EQ(IdentifierSerial("A"), 0x5AFA20E4u);        // over byte 01 only
  // The last character never enters the checksum, so "z" matches "A" and "ABx" matches "abc" after
  // upper-casing.
  EXPECT_EQ(IdentifierSerial("z"), 0x5AFA20E4u);
  EXPECT_EQ(IdentifierSerial("abc"), 0x7348C64Cu);      // over 03 "AB"
  EXPECT_EQ(IdentifierSerial("ABx"), 0x7348C64Cu);
  EXPECT_EQ(IdentifierSerial("12:0Z"), 0x9D35C77Du);    // over 05 "12:0"
}

}  // namespace
}  // namespace brim::util
