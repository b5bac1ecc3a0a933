// Text and number helpers shared by every subsystem. Texts are byte strings
// of code page 437; results longer than 255 bytes are cut to 255.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace brim::util {

inline constexpr size_t kMaxText = 255;

// Cuts a text to at most `width` bytes.
std::string Cut(std::string_view s, size_t width);

std::string IntToStr(int64_t n);
// Leading blanks and tabs and one sign; "$" hexadecimal, "%" binary; 0 when
// anything else follows (trailing blanks too) or the value exceeds 32 bits.
int32_t StrToInt(std::string_view s);
// StrToInt, but also says whether the text was a number.
bool TryStrToInt(std::string_view s, int32_t& out);
int32_t StrToIntTrimmed(std::string_view s);
// Strict signed 16-bit decimal: optional leading blanks, optional sign,
// digits and nothing after them.
bool ParseInt16(std::string_view s, int16_t& out);
std::string HexText(uint32_t n);
std::string RepeatChar(char c, size_t count);
std::string PadLeft(std::string_view s, size_t width, char fill);
std::string PadRight(std::string_view s, size_t width, char fill);
std::string UpperCase(std::string_view s);
char UpperChar(char c);
char LowerChar(char c);
// ASCII letters only, for comparing names.
bool EqualsIgnoreCase(std::string_view a, std::string_view b);
std::string ProperCase(std::string_view s);
std::string TrimBlanks(std::string_view s);
std::string TrimChar(std::string_view s, char c);
std::string FirstWord(std::string_view s);
std::string ExtractWord(std::string_view s, int n);
std::string RemoveBackslashes(std::string_view s);
bool IsDigits(std::string_view s);

std::string AddBackslash(std::string_view path);

// Pipe-code-aware widths (a code here is "|" whose second following
// character is a digit).
std::string StripPipeCodes(std::string_view s);
size_t PipeCodeLength(std::string_view s);
std::string PadToWidth(std::string_view s, size_t width);
// Preceded by (r div 2) - (length div 2) - 1 blanks, r + 1 the window width.
std::string Centre(std::string_view s, int windowWidth = 80);

}  // namespace brim::util
