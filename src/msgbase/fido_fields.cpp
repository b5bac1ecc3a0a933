/*
 * Converts the raw fields of a Fido message file into the texts the store uses and back: message
 * numbers from file names, the header's 20-byte date field in three layouts to MM-DD-YY and HH:MM,
 * the packed date-written stamp, and the INTL, TOPT and FMPT control lines. The helpers slice
 * fixed columns and parse bounded decimals; the date reader pads the field to 20 bytes first so
 * every slice stays in bounds.
 */
#include "msgbase/fido_fields.h"

#include <array>

#include "msgbase/fido_number_map.h"
#include "util/dates.h"
#include "util/strings.h"

namespace brim::fido {
namespace {

constexpr size_t kDateFieldWidth = 20;

// Characters from..to (counted from 1) of a text at least `to` long.
std::string Chars(std::string_view c, size_t from, size_t to) {
  // Columns count from 1, as in the date layouts: Chars("05 Jan 24", 4, 6) is "Jan".
  return std::string(c.substr(from - 1, to - from + 1));
}

int MonthNumber(std::string_view name) {
  static constexpr std::array<std::string_view, 12> kMonths = {
      "JAN", "FEB", "MAR", "APR", "MAY", "JUN", "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};
  std::string upper = util::UpperCase(name);
  for (size_t i = 0; i < kMonths.size(); ++i) {
    if (upper == kMonths[i]) return static_cast<int>(i) + 1;
  }
  return 0;
}

std::string TwoDigitMonth(int month) {
  return month < 10 ? "0" + std::to_string(month) : std::to_string(month);
}

void BlanksToZeros(std::string& s) {
  for (char& ch : s) {
    if (ch == ' ') ch = '0';
  }
}

// A decimal number of 0..65535 without sign or blanks; false otherwise.
bool Decimal16(std::string_view s, uint16_t& out) {
  // At most five digits, so v cannot overflow before the 65535 check; "70000" passes the length
  // test and fails there.
  if (s.empty() || s.size() > 5 || !util::IsDigits(s)) return false;
  uint32_t v = 0;
  for (char ch : s) v = v * 10 + static_cast<uint32_t>(ch - '0');
  if (v > 0xFFFF) return false;
  out = static_cast<uint16_t>(v);
  return true;
}

// The zone of "zone:net/node": the number before the colon, 0 when there is
// none.
uint16_t ZoneOf(std::string_view address) {
  size_t colon = address.find(':');
  uint16_t zone = 0;
  if (colon == std::string_view::npos || !Decimal16(address.substr(0, colon), zone)) return 0;
  return zone;
}

// A two-character number field of a date or time text; -1 when it is not one.
int NumberAt(std::string_view text, size_t from) {
  if (text.size() < from + 1) return -1;
  std::string_view two = text.substr(from - 1, 2);
  uint16_t v = 0;
  std::string trimmed = util::TrimBlanks(two);
  if (!Decimal16(trimmed, v)) return -1;
  return v;
}

int InRange(int v, int low, int high) { return v >= low && v <= high ? v : 0; }

}  // namespace

int32_t MessageNumberOfName(std::string_view name) {
  size_t dot = name.find('.');
  // The number part must be 1 to 5 characters and the rest ".msg" in any case: "123.MSG" gives
  // 123, while "32000.msg" gives 0 because it is past the limit.
  if (dot == std::string_view::npos || dot == 0 || dot > 5) return 0;
  if (!util::EqualsIgnoreCase(name.substr(dot), ".msg")) return 0;
  std::string_view digits = name.substr(0, dot);
  if (digits[0] == '0') return 0;  // "05.msg" is not the file of message 5
  uint16_t n = 0;
  if (!Decimal16(digits, n) || n > FidoNumberMap::kHighestNumber) return 0;
  return n;
}

bool ParseDateField(std::string_view field, DateTexts& out) {
  std::string c(field.substr(0, std::min(field.find('\0'), kDateFieldWidth)));
  c.resize(kDateFieldWidth, ' ');
  std::string date, time;
  // The layout is chosen by where the first blank or dash falls. For "05 Jan 24  13:45:30", column
  // 11 is blank, so the time is columns 12-16, "13:45", and the date is "01-05-24"; with a single
  // blank before the time, the time starts one column earlier.
  if (c[2] == ' ') {  // DD Mon YY  HH:MM:SS, DD Mon YY HH:MM:SS
    time = c[10] == ' ' ? Chars(c, 12, 16) : Chars(c, 11, 15);
    date = TwoDigitMonth(MonthNumber(Chars(c, 4, 6))) + "-" + Chars(c, 1, 2) + "-" + Chars(c, 8, 9);
  } else if (c[3] == ' ') {  // Www DD Mon YY HH:MM
    // For "Fri  5 Jan 24 13:45", the day is " 5", which becomes "05" once blanks turn into zeros,
    // giving "01-05-24".
    time = Chars(c, 15, 19);
    date = TwoDigitMonth(MonthNumber(Chars(c, 8, 10))) + "-" + Chars(c, 5, 6) + "-" + Chars(c, 12, 13);
  } else if (c[2] == '-') {  // DD-MM-YYYY HH:MM
    time = Chars(c, 12, 16);
    // The dashes travel inside the slices: "05-01-2024" gives "01-" + "05-" + "24" = "01-05-24".
    date = Chars(c, 4, 6) + Chars(c, 1, 3) + Chars(c, 9, 10);
  } else {
    return false;
  }
  BlanksToZeros(time);
  BlanksToZeros(date);
  if (date.size() != 8 || time.size() != 5) return false;
  out.date = std::move(date);
  out.time = std::move(time);
  return true;
}

DateTexts ReadDateField(std::string_view field) {
  DateTexts texts;
  if (!ParseDateField(field, texts)) texts = {"09-06-89", "19:76"};
  return texts;
}

std::string DateFieldDatePart(std::string_view dateText) {
  std::string t(dateText.substr(0, 8));
  t.resize(8, ' ');
  int month = NumberAt(t, 1);
  return Chars(t, 4, 5) + " " + util::MonthAbbreviation(month) + " " + Chars(t, 7, 8) + "  ";
}

std::string DateFieldTimePart(std::string_view timeText) {
  std::string t(timeText.substr(0, 5));
  t.resize(5, ' ');
  return t + ":00" + std::string(1, '\0');
}

uint32_t DateWrittenStamp(std::string_view dateText, std::string_view timeText) {
  util::DateTime dt;
  int yy = NumberAt(dateText, 7);
  if (yy < 0) yy = 0;
  // Years 80 and above fall in the 1900s and the rest in the 2000s: "89" packs as 1989 and "24" as
  // 2024.
  dt.year = static_cast<uint16_t>(yy > 79 ? 1900 + yy : 2000 + yy);
  dt.month = static_cast<uint16_t>(InRange(NumberAt(dateText, 1), 1, 12));
  dt.day = static_cast<uint16_t>(InRange(NumberAt(dateText, 4), 1, 31));
  dt.hour = static_cast<uint16_t>(InRange(NumberAt(timeText, 1), 0, 23));
  dt.minute = static_cast<uint16_t>(InRange(NumberAt(timeText, 4), 0, 59));
  dt.second = 0;
  return util::PackDateTime(dt);
}

void ApplyControlLine(std::string_view line, Addressing& a) {
  // A leading line feed and then a 0x01 are each skipped if present.
  if (!line.empty() && line[0] == '\x0A') line.remove_prefix(1);
  if (!line.empty() && line[0] == '\x01') line.remove_prefix(1);
  if (line.size() < 4) return;
  std::string keyword = util::UpperCase(line.substr(0, 4));
  std::string second = util::TrimBlanks(util::ExtractWord(line, 2));
  if (keyword == "INTL") {
    a.destZone = ZoneOf(second);
    a.origZone = ZoneOf(util::TrimBlanks(util::ExtractWord(line, 3)));
  } else if (keyword == "TOPT") {
    // A point that is not a number leaves the field as it was.
    Decimal16(second, a.destPoint);
  } else if (keyword == "FMPT") {
    Decimal16(second, a.origPoint);
  }
}

std::string IntlLine(const util::NetAddress& dest, const util::NetAddress& orig) {
  return "\x01INTL " + util::AddressTextNoPoint(dest) + " " + util::AddressTextNoPoint(orig);
}

std::string ToptLine(uint16_t point) { return "\x01TOPT " + std::to_string(point); }
// The literal is split so that the F of FMPT is not read as part of the hex escape.
std::string FmptLine(uint16_t point) { return "\x01" "FMPT " + std::to_string(point); }

}  // namespace brim::fido
