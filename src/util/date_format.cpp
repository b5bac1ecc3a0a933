/*
 * Formats date patterns, FidoNet addresses and fixed NUL-ended fields, and computes the message
 * identifier serial. FormatDateTime looks for tokens in an upper-cased copy of the pattern but
 * writes into the original, so positions line up and the other characters keep their case. Each
 * token's text overwrites the pattern in place without changing its length.
 */
#include "util/date_format.h"

#include <algorithm>
#include <cstring>

#include "util/strings.h"

namespace brim::util {

namespace {

// Right-aligned in `width` with `fill`; a longer number keeps its leftmost
// digits.
std::string Rendered(unsigned n, size_t width, char fill) {
  return PadLeft(IntToStr(n), width, fill);
}

// Overwrites `out` at the first occurrence of `token` in `search`.
void Replace(std::string& out, const std::string& search, std::string_view token,
             std::string_view text) {
  size_t at = search.find(token);
  if (at == std::string::npos) return;
  // n stops the text at the end of out, so out never changes length. A 4-digit year written at a
  // "YYYY" covers all four letters, e.g. "DD-NNN-YYYY" for 2 May 2000 gives "02-May-2000".
  size_t n = std::min(text.size(), out.size() - at);
  out.replace(at, n, text.substr(0, n));
}

}  // namespace

std::string AddressTextNoPoint(const NetAddress& a) {
  return IntToStr(a.zone) + ":" + IntToStr(a.net) + "/" + IntToStr(a.node);
}

std::string AddressText(const NetAddress& a) {
  std::string text = AddressTextNoPoint(a);
  if (a.point != 0) text += "." + IntToStr(a.point);
  return text;
}

std::string MonthAbbreviation(int month) {
  static const char* const kMonths[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                          "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  return month >= 1 && month <= 12 ? kMonths[month - 1] : "???";
}

std::string FormatDateTime(std::string_view pattern, const DateTime& dt) {
  std::string out(pattern);
  const std::string search = UpperCase(pattern);
  // Zero-filled to four: year 5 gives "0005", and substr(2) then keeps "05".
  std::string year = Rendered(dt.year, 4, '0');
  // Without "YYYY" the first "YY" takes the last two digits; with it, that
  // same first "YY" takes all four.
  if (search.find("YYYY") == std::string::npos) year = year.substr(2);
  Replace(out, search, "DD", Rendered(dt.day, 2, '0'));
  Replace(out, search, "YY", year);
  Replace(out, search, "MM", Rendered(dt.month, 2, '0'));
  Replace(out, search, "HH", Rendered(dt.hour, 2, ' '));
  Replace(out, search, "SS", Rendered(dt.second, 2, '0'));
  Replace(out, search, "II", Rendered(dt.minute, 2, '0'));
  Replace(out, search, "NNN", MonthAbbreviation(dt.month));
  return out;
}

std::string FieldToString(const uint8_t* field, size_t n) {
  if (n == 0) return {};
  // Only the first n bytes are searched, so a field without a NUL gives all n bytes.
  const void* nul = std::memchr(field, 0, n);
  size_t len = nul ? static_cast<size_t>(static_cast<const uint8_t*>(nul) - field) : n;
  return std::string(reinterpret_cast<const char*>(field), len);
}

void StringToField(std::string_view s, size_t n, uint8_t* field) {
  if (n == 0) return;
  // One byte is kept for the NUL: with n = 8, "ABCDEFGHIJ" stores "ABCDEFG" and a NUL at index 7.
  size_t len = std::min(s.size(), n - 1);
  std::memcpy(field, s.data(), len);
  field[len] = 0;
}

size_t LastPosition(char c, std::string_view s) {
  size_t at = s.rfind(c);
  // Counts from 1, so 'x' in "axbx" gives 4, and 0 means not found.
  return at == std::string_view::npos ? 0 : at + 1;
}

uint32_t IdentifierSerial(std::string_view s) {
  s = s.substr(0, std::min(s.size(), kMaxText));
  // The length byte is the size after clamping to kMaxText. The loop below stops before the last
  // character, so "AB" feeds the length 2 and 'A' only, and an empty text feeds its length byte
  // alone.
  uint32_t crc = Crc32Step(static_cast<uint8_t>(s.size()), 0xFFFFFFFFu);
  for (size_t i = 0; i + 1 < s.size(); ++i) crc = Crc32Step(static_cast<uint8_t>(UpperChar(s[i])), crc);
  return crc;
}

}  // namespace brim::util
