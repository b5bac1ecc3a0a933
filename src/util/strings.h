// Text and number helpers shared by every subsystem. Texts are byte strings
// of code page 437 of at most 255 bytes; helpers whose result grows beyond
// its input (padding, repeating, appending) cut it to 255. Pure functions: no
// state, no errors, a defined result for every input.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace brim::util {

inline constexpr size_t kMaxText = 255;

// Cuts a text to at most `width` bytes.
std::string Cut(std::string_view s, size_t width);

// Decimal, with a minus sign when negative, no padding.
std::string IntToStr(int64_t n);
// Leading blanks and tabs and one sign; "$" hexadecimal, "%" binary; 0 when
// anything else follows (trailing blanks too) or the value exceeds 32 bits.
// Hexadecimal and binary may use all 32 bits ("$FFFFFFFF" is -1).
int32_t StrToInt(std::string_view s);
// StrToInt, but also says whether the text was a number.
bool TryStrToInt(std::string_view s, int32_t& out);
// StrToInt after blanks are removed at both ends.
int32_t StrToIntTrimmed(std::string_view s);
// Strict signed 16-bit decimal: optional leading blanks, optional sign,
// digits and nothing after them. `out` is untouched on failure.
bool ParseInt16(std::string_view s, int16_t& out);
// Eight upper-case hexadecimal digits.
std::string HexText(uint32_t n);
std::string RepeatChar(char c, size_t count);
// Fill in front up to the width; a longer text keeps its first `width` bytes.
std::string PadLeft(std::string_view s, size_t width, char fill);
// Cut to the width, then fill behind up to it.
std::string PadRight(std::string_view s, size_t width, char fill);
// a-z to A-Z only; every other byte unchanged.
std::string UpperCase(std::string_view s);
char UpperChar(char c);
char LowerChar(char c);
// ASCII letters only, for comparing names.
bool EqualsIgnoreCase(std::string_view a, std::string_view b);
// Upper case at each word start, lower case elsewhere; anything that is not
// an ASCII letter (digits, punctuation, bytes above 127) separates words.
std::string ProperCase(std::string_view s);
std::string TrimBlanks(std::string_view s);
std::string TrimChar(std::string_view s, char c);
// The blank-trimmed text up to its first blank.
std::string FirstWord(std::string_view s);
// The n-th word (from 1); words are runs other than blank, tab and ";". A
// word right after a ";" comes back as ";" + word. Empty when there is none.
std::string ExtractWord(std::string_view s, int n);
// Trimmed of blanks, then every backslash removed.
std::string RemoveBackslashes(std::string_view s);
// True when every byte is 0-9 (also for an empty text).
bool IsDigits(std::string_view s);

// The path with a trailing backslash; an empty path stays empty.
std::string AddBackslash(std::string_view path);

// Pipe-code-aware widths (a code here is "|" whose second following
// character is a digit).
std::string StripPipeCodes(std::string_view s);
size_t PipeCodeLength(std::string_view s);
// At most `width` visible characters, then blanks up to that width.
std::string PadToWidth(std::string_view s, size_t width);
// Preceded by (r div 2) - (length div 2) - 1 blanks, r + 1 the window width;
// no blanks when that count is not positive.
std::string Centre(std::string_view s, int windowWidth = 80);

}  // namespace brim::util
