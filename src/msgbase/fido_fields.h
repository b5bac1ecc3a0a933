// The texts inside a Fido message file that are more than plain bytes: the
// message file name, the 20-byte date field of the header in the forms other
// programs write, the packed date-written stamp, and the control lines that
// carry zones and points. Pure functions; every input, however damaged,
// gives a defined result.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "util/date_format.h"

namespace brim::fido {

// The number of a message file name "n.msg" (any letter case, n decimal
// without leading zeros, 1..31999); 0 for any other name.
int32_t MessageNumberOfName(std::string_view name);

// The date (MM-DD-YY) and time (HH:MM) a header's date field stands for.
struct DateTexts {
  std::string date;
  std::string time;
};

// Reads "DD Mon YY  HH:MM:SS", "DD Mon YY HH:MM:SS", "Www DD Mon YY HH:MM"
// and "DD-MM-YYYY HH:MM" from the field's bytes up to the first NUL (at
// most 20); false for anything else.
bool ParseDateField(std::string_view field, DateTexts& out);
// ParseDateField, or "09-06-89" and "19:76" when it matches no form.
DateTexts ReadDateField(std::string_view field);

// The 11 bytes "DD Mon YY  " written at the start of the date field for a
// date text MM-DD-YY.
std::string DateFieldDatePart(std::string_view dateText);
// The 9 bytes "HH:MM:00" and a NUL that follow them for a time text HH:MM.
std::string DateFieldTimePart(std::string_view timeText);

// The packed date-time of a date text MM-DD-YY and a time text HH:MM (years
// 80-99 are 1980-1999, the rest 2000-2079); fields that are not numbers in
// range pack as 0.
uint32_t DateWrittenStamp(std::string_view dateText, std::string_view timeText);

// Zones and points found in a message's control lines.
struct Addressing {
  uint16_t destZone = 0, origZone = 0;
  uint16_t destPoint = 0, origPoint = 0;
};

// Applies one text line (without its carriage return) if it is an INTL,
// TOPT or FMPT line; any other line changes nothing.
void ApplyControlLine(std::string_view line, Addressing& a);

// Control lines as written into netmail, with the leading 0x01 and without
// a carriage return.
std::string IntlLine(const util::NetAddress& dest, const util::NetAddress& orig);
std::string ToptLine(uint16_t point);
std::string FmptLine(uint16_t point);

}  // namespace brim::fido
