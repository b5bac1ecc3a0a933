/*
 * Checks the free functions for a Fido message's fields. They turn the 20-byte date field into
 * date and time texts and back, pack a written-date stamp, read and write INTL, TOPT and FMPT
 * control lines, and take a message number from a file name. FidoNumberMap, the set of numbers
 * found, is tested too. Each group runs a table of inputs through one function and compares every
 * output field.
 */
#include <gtest/gtest.h>

#include <string>

#include "msgbase/fido_fields.h"
#include "msgbase/fido_number_map.h"
#include "util/dates.h"

namespace brim::fido {
namespace {

using std::string_literals::operator""s;

TEST(FidoDateField, ReadsEveryForm) {
  struct Case {
    std::string field, date, time;
  };
  // The accepted forms are "DD Mon YY HH:MM:SS" with one or two blanks, the weekday form, and
  // day-month-year with a four-digit year. Dates come back as MM-DD-YY and times as HH:MM.
  const Case cases[] = {
      {"01 Jan 99  12:34:56", "01-01-99", "12:34"},
      {"01 Jan 99 12:34:56", "01-01-99", "12:34"},
      {"Mon  1 Jan 99 12:34", "01-01-99", "12:34"},
      {"05-03-2000 08:15", "03-05-00", "08:15"},
      {"24 dec 05  23:59:00", "12-24-05", "23:59"},
      {"1 Jan 99  12:34:56", "09-06-89", "19:76"},  // unpadded day: no form
      {" 7 Xyz 01   9:05:00", "00-07-01", "09:05"},  // unknown month, blank-padded fields
      {"", "00-00-00", "00000"},
      {"1999-01-05 12:34", "09-06-89", "19:76"},  // matches no form
      {"\xff\xfe\xfd\xfc", "09-06-89", "19:76"},
      // Only the bytes before the first NUL count.
      {"01 Jan 99\0 12:34:56"s, "01-01-99", "00000"},
  };
  // An empty field gives zeros, a field matching no form gives the fixed fallback texts, and a NUL
  // right after the date leaves the time as 00000.
  for (const Case& c : cases) {
    DateTexts t = ReadDateField(c.field);
    EXPECT_EQ(t.date, c.date) << c.field;
    EXPECT_EQ(t.time, c.time) << c.field;
  }
}

TEST(FidoDateField, ReadsOnlyTwentyBytesOfAFieldWithoutNul) {
  // A field of 20 letters and whatever follows it in the header.
  std::string field = "01 Jan 99  12:34:56X" + std::string("99 99 99 99");
  DateTexts t = ReadDateField(field);
  // The X is the field's 20th byte and is read without spoiling the time; the bytes after it are
  // never looked at.
  EXPECT_EQ(t.date, "01-01-99");
  EXPECT_EQ(t.time, "12:34");
}

TEST(FidoDateField, WrittenPartsReadBack) {
  // The date part is 11 bytes, "05 Mar 00  ", and the time part is 9, "08:15:00" plus NUL, which
  // together fill the 20-byte field.
  std::string field = DateFieldDatePart("03-05-00") + DateFieldTimePart("08:15");
  EXPECT_EQ(field, "05 Mar 00  08:15:00"s + '\0');
  ASSERT_EQ(field.size(), 20u);  // exactly the field: nothing spills into the next one
  DateTexts t = ReadDateField(field);
  EXPECT_EQ(t.date, "03-05-00");
  EXPECT_EQ(t.time, "08:15");
}

TEST(FidoDateField, TimePartTakesOnlyHoursAndMinutes) {
  EXPECT_EQ(DateFieldTimePart("12:34:56"), "12:34:00"s + '\0');
  EXPECT_EQ(DateFieldTimePart("9:5"), "9:5  :00"s + '\0');
  EXPECT_EQ(DateFieldDatePart("13-01-99"), "01 ??? 99  ");
  EXPECT_EQ(DateFieldDatePart(""), "   ???     ");
}

TEST(FidoDateField, DateWrittenStamp) {
  util::DateTime dt = util::UnpackDateTime(DateWrittenStamp("03-05-00", "08:15"));
  EXPECT_EQ(dt, (util::DateTime{2000, 3, 5, 8, 15, 0}));
  dt = util::UnpackDateTime(DateWrittenStamp("12-31-80", "23:59"));
  EXPECT_EQ(dt, (util::DateTime{1980, 12, 31, 23, 59, 0}));
  // Two-digit years below 80 are read as 20xx, so 79 gives 2079, while 80 gives 1980 and 00 gives
  // 2000.
  dt = util::UnpackDateTime(DateWrittenStamp("01-01-79", "00:00"));
  EXPECT_EQ(dt.year, 2079);
  // Garbage fields pack as 0 and never spill into their neighbours.
  dt = util::UnpackDateTime(DateWrittenStamp("99-77-ab", "19:76"));
  // Month 99, day 77 and minute 76 pack as 0. Year "ab" packs as 0, which unpacks as 2000. Hour 19
  // is kept.
  EXPECT_EQ(dt, (util::DateTime{2000, 0, 0, 19, 0, 0}));
  dt = util::UnpackDateTime(DateWrittenStamp("", ""));
  EXPECT_EQ(dt, (util::DateTime{2000, 0, 0, 0, 0, 0}));
}

TEST(FidoControlLines, ZonesAndPointsFromAnyLine) {
  struct Case {
    std::string line;
    Addressing want;
  };
  const Case cases[] = {
      {"\x01INTL 2:250/100 1:100/5", {2, 1, 0, 0}},
      {"\n\x01INTL 2:250/100 1:100/5", {2, 1, 0, 0}},
      {"\x01intl  2:250/100   1:100/5  ", {2, 1, 0, 0}},
      {"\x01INTL 250/100 1:100/5", {0, 1, 0, 0}},  // no zone in the first address
      {"\x01INTL 99999:1/1 x:1/1", {0, 0, 0, 0}},
      {"\x01INTL", {0, 0, 0, 0}},  // no addresses, no zones
      {"\x01TOPT 7", {7, 7, 7, 0}},
      {"\x01" "FMPT 3", {7, 7, 0, 3}},
      {"\x01" "FMPT 3x", {7, 7, 0, 0}},
      {"\x01TOPT 70000", {7, 7, 0, 0}},
      {"\x01MSGID: 2:250/100 1234abcd", {7, 7, 0, 0}},
      {"Hello there", {7, 7, 0, 0}},
  };
  for (const Case& c : cases) {
    // Every line is applied to zones 7 and 7 with no points. INTL sets both zones, to 0 where an
    // address has no readable zone, even with no addresses at all. TOPT and FMPT change their
    // point only for a whole number that fits in 16 bits.
    Addressing a{7, 7, 0, 0};
    ApplyControlLine(c.line, a);
    EXPECT_EQ(a.destZone, c.want.destZone) << c.line;
    EXPECT_EQ(a.origZone, c.want.origZone) << c.line;
    EXPECT_EQ(a.destPoint, c.want.destPoint) << c.line;
    EXPECT_EQ(a.origPoint, c.want.origPoint) << c.line;
  }
}

TEST(FidoControlLines, WrittenLines) {
  util::NetAddress dest{2, 250, 100, 7}, orig{1, 100, 5, 0};
  // INTL gives the destination, then the origin, as zone:net/node, without points.
  EXPECT_EQ(IntlLine(dest, orig), "\x01INTL 2:250/100 1:100/5");
  EXPECT_EQ(ToptLine(7), "\x01TOPT 7");
  EXPECT_EQ(FmptLine(65535), "\x01" "FMPT 65535");
}

TEST(FidoFileNames, OnlyNumberedMessageFilesCount) {
  struct Case {
    const char* name;
    int32_t number;
  };
  const Case cases[] = {
      {"1.MSG", 1},       {"5.msg", 5},        {"31999.Msg", 31999}, {"32000.MSG", 0},
      {"0.MSG", 0},       {"ABC.MSG", 0},      {"05.MSG", 0},        {".MSG", 0},
      {"5.MSG.bak", 0},   {"5.tmp.MSG", 0},    {"5", 0},             {"-5.MSG", 0},
      {"99999999.MSG", 0}, {"5.MS", 0},        {"README.TXT", 0},
  };
  // Only 1 to 31999, written without a leading zero and followed by exactly .MSG in any letter
  // case, gives a number; everything else gives 0.
  for (const Case& c : cases) EXPECT_EQ(MessageNumberOfName(c.name), c.number) << c.name;
}

TEST(FidoNumberMap, RecordsOneToHighest) {
  FidoNumberMap map;
  // Numbers outside 1..31999 are ignored, which leaves 1, 5, 8, 9 and 31999.
  for (int32_t n : {0, -1, 1, 5, 8, 9, 31999, 32000, 40000}) map.Record(n);
  EXPECT_EQ(map.Count(), 5);
  EXPECT_EQ(map.Highest(), 31999);
  EXPECT_FALSE(map.Contains(0));
  EXPECT_FALSE(map.Contains(32000));
  // The argument need not be recorded, and 0 comes back when nothing lies beyond it.
  EXPECT_EQ(map.NextAfter(-10), 1);
  EXPECT_EQ(map.NextAfter(1), 5);
  EXPECT_EQ(map.NextAfter(5), 8);
  EXPECT_EQ(map.NextAfter(9), 31999);
  EXPECT_EQ(map.NextAfter(31999), 0);
  EXPECT_EQ(map.PreviousBefore(31999), 9);
  EXPECT_EQ(map.PreviousBefore(8), 5);
  EXPECT_EQ(map.PreviousBefore(1), 0);
  EXPECT_EQ(map.PreviousBefore(1000000), 31999);
  // Removing 40000, which was never recorded, does nothing; the highest falls back to 9.
  map.Remove(31999);
  map.Remove(40000);
  EXPECT_EQ(map.Highest(), 9);
  map.Clear();
  EXPECT_EQ(map.Count(), 0);
  EXPECT_EQ(map.Highest(), 0);
  EXPECT_EQ(map.NextAfter(0), 0);
}

}  // namespace
}  // namespace brim::fido
