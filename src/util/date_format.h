// Date patterns, month names, network address texts, fixed text fields and
// the message identifier serial. Pure functions, no errors.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "util/dates.h"

namespace brim::util {

// A FidoNet address: zone, net, node, point.
struct NetAddress {
  uint16_t zone = 0, net = 0, node = 0, point = 0;
  bool operator==(const NetAddress&) const = default;
};

// zone:net/node, with ".point" when the point is not 0.
std::string AddressText(const NetAddress& a);
// zone:net/node whatever the point.
std::string AddressTextNoPoint(const NetAddress& a);

// Tokens DD, YYYY/YY, MM, HH (blank-padded), II, SS, NNN, found in any
// case; only the first occurrence of each is replaced, in the order DD, YY,
// MM, HH, SS, II, NNN. "YYYY" anywhere makes the first "YY" take four
// digits, so "YY-YY" gives "00-YY" for 2000. Other characters keep their case.
std::string FormatDateTime(std::string_view pattern, const DateTime& dt);
std::string MonthAbbreviation(int month);  // "Jan".."Dec", "???"

// Bytes of a fixed field up to its first NUL (all n without one).
std::string FieldToString(const uint8_t* field, size_t n);
// The string and a NUL when shorter than n (later bytes untouched), else
// its first n-1 characters and a NUL.
void StringToField(std::string_view s, size_t n, uint8_t* field);

// Position (from 1) of the last occurrence, 0 if none.
size_t LastPosition(char c, std::string_view s);

// CRC-32 from FFFFFFFFh, not inverted at the end, over the length byte and
// the upper-cased characters but the last: the serial of a message
// identifier.
uint32_t IdentifierSerial(std::string_view s);

}  // namespace brim::util
