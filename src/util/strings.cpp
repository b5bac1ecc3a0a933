/*
 * Text helpers for number parsing, padding, case, trimming, word extraction, paths and pipe codes.
 * Case changes touch only ASCII letters, so other bytes pass through unchanged. The padding,
 * repeating and pipe-code width helpers limit every width to kMaxText. A pipe code is '|' plus two
 * characters, the second a digit, and PadToWidth counts it as taking no width.
 */
#include "util/strings.h"

#include <algorithm>

namespace brim::util {

namespace {

bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Value of one digit in the given base, or -1.
int DigitValue(char c, unsigned base) {
  int v = -1;
  if (IsDigit(c)) v = c - '0';
  else if (c >= 'A' && c <= 'F') v = c - 'A' + 10;
  else if (c >= 'a' && c <= 'f') v = c - 'a' + 10;
  // A digit beyond the base is rejected, e.g. 'F' in base 2 or '9' in base 2.
  return v >= 0 && static_cast<unsigned>(v) < base ? v : -1;
}

// A pipe code at i: "|" whose second following character is a digit.
bool PipeCodeAt(std::string_view s, size_t i) {
  // Bounds are checked first, so a '|' within the last two characters never counts as a code.
  return s[i] == '|' && i + 2 < s.size() && IsDigit(s[i + 2]);
}

}  // namespace

std::string Cut(std::string_view s, size_t width) {
  return std::string(s.substr(0, std::min(s.size(), width)));
}

std::string IntToStr(int64_t n) { return std::to_string(n); }

bool TryStrToInt(std::string_view s, int32_t& out) {
  size_t i = 0;
  while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
  bool negative = false;
  // The sign comes before the base prefix: "-$10" gives -16, while "$-10" fails.
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
  unsigned base = 10;
  if (i < s.size() && s[i] == '$') base = 16, ++i;
  else if (i < s.size() && s[i] == '%') base = 2, ++i;
  // Nothing left to parse fails: "", "-" and "$" all give false. Trailing blanks also fail later,
  // since only leading ones are skipped.
  if (i == s.size()) return false;
  // Decimal must fit a signed 32-bit number; hexadecimal and binary may use
  // all 32 bits.
  const uint64_t limit = base != 10 ? 0xFFFFFFFFull : negative ? 0x80000000ull : 0x7FFFFFFFull;
  uint64_t value = 0;
  for (; i < s.size(); ++i) {
    int d = DigitValue(s[i], base);
    if (d < 0) return false;
    value = value * base + static_cast<unsigned>(d);
    // The value is held in 64 bits and checked after each digit, so it cannot wrap before the
    // test. Decimal "-2147483648" is accepted, but "2147483648" is not.
    if (value > limit) return false;
  }
  uint32_t bits = static_cast<uint32_t>(value);
  // This is two's complement negation on the bits, so "-$1" and "$FFFFFFFF" both give -1.
  if (negative) bits = 0u - bits;
  out = static_cast<int32_t>(bits);
  return true;
}

int32_t StrToInt(std::string_view s) {
  int32_t v = 0;
  // A failure gives 0, the same result as parsing "0".
  return TryStrToInt(s, v) ? v : 0;
}

int32_t StrToIntTrimmed(std::string_view s) { return StrToInt(TrimBlanks(s)); }

bool ParseInt16(std::string_view s, int16_t& out) {
  size_t i = 0;
  while (i < s.size() && s[i] == ' ') ++i;
  bool negative = false;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
  if (i == s.size()) return false;
  // Only spaces are skipped, and there are no base prefixes; "-32768" is accepted and "32768" is
  // not.
  const int32_t limit = negative ? 32768 : 32767;
  int32_t value = 0;
  for (; i < s.size(); ++i) {
    if (!IsDigit(s[i])) return false;
    value = value * 10 + (s[i] - '0');
    if (value > limit) return false;
  }
  out = static_cast<int16_t>(negative ? -value : value);
  return true;
}

std::string HexText(uint32_t n) {
  static const char kDigits[] = "0123456789ABCDEF";
  std::string out(8, '0');
  // Always eight upper-case digits, filled from the right: 255 gives "000000FF".
  for (int i = 7; i >= 0; --i, n >>= 4) out[static_cast<size_t>(i)] = kDigits[n & 0xF];
  return out;
}

std::string RepeatChar(char c, size_t count) { return std::string(std::min(count, kMaxText), c); }

std::string PadLeft(std::string_view s, size_t width, char fill) {
  width = std::min(width, kMaxText);
  // A text longer than width keeps its leftmost width characters.
  if (s.size() >= width) return std::string(s.substr(0, width));
  return std::string(width - s.size(), fill) + std::string(s);
}

std::string PadRight(std::string_view s, size_t width, char fill) {
  width = std::min(width, kMaxText);
  std::string out = Cut(s, width);
  out.append(width - out.size(), fill);
  return out;
}

char UpperChar(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }
char LowerChar(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

std::string UpperCase(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = UpperChar(c);
  return out;
}

bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (UpperChar(a[i]) != UpperChar(b[i])) return false;
  return true;
}

std::string ProperCase(std::string_view s) {
  std::string out(s);
  bool wordStart = true;
  for (char& c : out) {
    // Any non-letter, digits included, starts a new word: "o'NEIL" gives "O'Neil" and "2nd" gives
    // "2Nd".
    if (!IsLetter(c)) {
      wordStart = true;
    } else if (wordStart) {
      c = UpperChar(c);
      wordStart = false;
    } else {
      c = LowerChar(c);
    }
  }
  return out;
}

std::string TrimChar(std::string_view s, char c) {
  size_t first = s.find_first_not_of(c);
  // A text made only of c, or an empty one, gives an empty result.
  if (first == std::string_view::npos) return {};
  size_t last = s.find_last_not_of(c);
  return std::string(s.substr(first, last - first + 1));
}

std::string TrimBlanks(std::string_view s) { return TrimChar(s, ' '); }

std::string FirstWord(std::string_view s) {
  std::string t = TrimBlanks(s);
  size_t blank = t.find(' ');
  // Only blanks separate the words here; tabs stay inside the first word.
  return blank == std::string::npos ? t : t.substr(0, blank);
}

std::string ExtractWord(std::string_view s, int n) {
  auto separator = [](char c) { return c == ' ' || c == '\t' || c == ';'; };
  int count = 0;
  size_t i = 0;
  while (i < s.size()) {
    while (i < s.size() && separator(s[i])) ++i;
    if (i == s.size()) break;
    size_t start = i;
    while (i < s.size() && !separator(s[i])) ++i;
    if (++count == n) {
      std::string word(s.substr(start, i - start));
      // A word that follows a ';' directly keeps it as a prefix: "a;b c" with n = 2 gives ";b". An
      // n below 1, or beyond the word count, gives an empty text.
      return start > 0 && s[start - 1] == ';' ? ";" + word : word;
    }
  }
  return {};
}

std::string RemoveBackslashes(std::string_view s) {
  std::string out = TrimBlanks(s);
  // Blanks are trimmed first, so a blank that a removed backslash exposes at either end stays.
  std::erase(out, '\\');
  return out;
}

// An empty text counts as digits.
bool IsDigits(std::string_view s) { return std::all_of(s.begin(), s.end(), IsDigit); }

std::string AddBackslash(std::string_view path) {
  // An empty path stays empty rather than becoming a lone backslash.
  if (path.empty() || path.back() == '\\') return std::string(path);
  return Cut(std::string(path) + '\\', kMaxText);
}

std::string StripPipeCodes(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size(); ++i) {
    // Skipping two here plus the loop's step drops all three characters of the code.
    if (PipeCodeAt(s, i)) i += 2;
    else out += s[i];
  }
  return out;
}

size_t PipeCodeLength(std::string_view s) {
  size_t n = 0;
  for (size_t i = 0; i < s.size(); ++i)
    if (PipeCodeAt(s, i)) n += 3;
  return n;
}

std::string PadToWidth(std::string_view s, size_t width) {
  width = std::min(width, kMaxText);
  std::string out(s);
  // Visible text is cut to width while keeping room for every code in s: "|07Hello" at width 3
  // becomes "|07Hel".
  if (StripPipeCodes(out).size() > width) out = Cut(out, width + PipeCodeLength(s));
  size_t visible = StripPipeCodes(out).size();
  if (visible < width) out.append(width - visible, ' ');
  return Cut(out, kMaxText);
}

std::string Centre(std::string_view s, int windowWidth) {
  const int r = windowWidth - 1;
  // With windowWidth 80 and "Hi", r = 79 and blanks = 39 - 1 - 1 = 37. A negative count gives no
  // blanks.
  const int blanks = r / 2 - static_cast<int>(s.size() / 2) - 1;
  return Cut(std::string(blanks > 0 ? static_cast<size_t>(blanks) : 0, ' ') + std::string(s), kMaxText);
}

}  // namespace brim::util
