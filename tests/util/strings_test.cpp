/*
 * Tests for the text helpers: integer parsing and printing, padding and repetition capped at
 * kMaxText, letter case, trimming and word extraction, path backslashes, pipe codes and centring.
 * Most groups are tables whose failure messages print the input in quotes, so leading and trailing
 * blanks stay visible.
 */
#include "util/strings.h"

#include <gtest/gtest.h>

#include <climits>

namespace brim::util {
namespace {

// INT32_MIN must print in full, although its magnitude does not fit in int32.
TEST(IntToStr, SignAndNoPadding) {
  EXPECT_EQ(IntToStr(-5), "-5");
  EXPECT_EQ(IntToStr(0), "0");
  EXPECT_EQ(IntToStr(INT32_MIN), "-2147483648");
}

// StrToInt returns 0 for anything it cannot read. Leading spaces and tabs are skipped but trailing
// ones fail, '$' selects hex and '%' binary after an optional sign, and decimal values outside
// int32 fail. Hex takes up to 32 bits and wraps to a signed value, so "$FFFFFFFF" is -1, while
// leading zeros do not count toward that limit.
TEST(StrToInt, Table) {
  struct Case {
    const char* text;
    int32_t want;
  } cases[] = {
      {"12", 12},           {" 12", 12},          {"\t 12", 12},        {"12 ", 0},
      {"12a", 0},           {"+7", 7},            {"-12", -12},         {"- 5", 0},
      {"1 2", 0},           {"", 0},              {"-", 0},             {"  ", 0},
      {"$FF", 255},         {"$ff", 255},         {"-$10", -16},        {"$", 0},
      {"$G", 0},            {"%101", 5},          {"%102", 0},          {"0x10", 0},
      {"2147483647", INT32_MAX},                  {"2147483648", 0},
      {"-2147483648", INT32_MIN},                 {"-2147483649", 0},
      {"$FFFFFFFF", -1},    {"$100000000", 0},    {"$000000001", 1},
      {"99999999999999999999999", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(StrToInt(c.text), c.want) << '"' << c.text << '"';
}

// StrToInt's 0 cannot tell "0" from junk; TryStrToInt reports success separately. StrToIntTrimmed
// also accepts trailing blanks.
TEST(StrToInt, TryTellsZeroFromNotANumber) {
  int32_t v = 99;
  EXPECT_TRUE(TryStrToInt("0", v));
  EXPECT_EQ(v, 0);
  EXPECT_FALSE(TryStrToInt("abc", v));
  EXPECT_EQ(StrToIntTrimmed(" 12 "), 12);
  EXPECT_EQ(StrToIntTrimmed("\t12"), 12);
}

// ParseInt16 is stricter than StrToInt: only spaces may lead (a tab fails), there is no '$' base,
// nothing may trail, and the range is int16. On failure the output keeps its old value, which the
// loop checks by presetting it to 7.
TEST(ParseInt16, Table) {
  struct Case {
    const char* text;
    bool ok;
    int16_t want;
  } cases[] = {
      {"42", true, 42},          {" 42", true, 42},       {"-5", true, -5},
      {"+5", true, 5},           {"32767", true, 32767},  {"-32768", true, -32768},
      {"0000000000042", true, 42},
      {"32768", false, 0},       {"-32769", false, 0},    {"99999999999999999999", false, 0},
      {"12abc", false, 0},       {"{@}", false, 0},       {"", false, 0},
      {"  ", false, 0},          {"-", false, 0},         {"42 ", false, 0},
      {"\t42", false, 0},        {"$10", false, 0},       {"- 4", false, 0},
  };
  for (const Case& c : cases) {
    int16_t v = 7;
    EXPECT_EQ(ParseInt16(c.text, v), c.ok) << '"' << c.text << '"';
    EXPECT_EQ(v, c.ok ? c.want : 7) << '"' << c.text << '"';
  }
}

// Output is eight upper-case hex digits, zero-padded on the left.
TEST(HexText, EightUpperCaseDigits) {
  EXPECT_EQ(HexText(305419896), "12345678");
  EXPECT_EQ(HexText(4294967295u), "FFFFFFFF");
  EXPECT_EQ(HexText(10), "0000000A");
}

// PadLeft and PadRight both cut text longer than the width and keep its left part. Padding and
// RepeatChar stop at kMaxText, so a width or count of 300 gives kMaxText characters.
TEST(Padding, Table) {
  EXPECT_EQ(PadLeft("7", 3, '0'), "007");
  EXPECT_EQ(PadLeft("12345", 3, '0'), "123");
  EXPECT_EQ(PadLeft("", 0, '0'), "");
  EXPECT_EQ(PadRight("ab", 4, '.'), "ab..");
  EXPECT_EQ(PadRight("abcdef", 3, '.'), "abc");
  EXPECT_EQ(PadRight("x", 300, ' ').size(), kMaxText);
  EXPECT_EQ(RepeatChar('x', 3), "xxx");
  EXPECT_EQ(RepeatChar('x', 0), "");
  EXPECT_EQ(RepeatChar('x', 300).size(), kMaxText);
}

// Only ASCII letters change case; bytes above 127 and punctuation such as '[' and '{' stay as they
// are. EqualsIgnoreCase also needs equal lengths.
TEST(Case, UpperLowerAndProper) {
  EXPECT_EQ(UpperCase("abz\x82{}AZ"), "ABZ\x82{}AZ");
  EXPECT_EQ(LowerChar('Q'), 'q');
  EXPECT_EQ(LowerChar('['), '[');
  EXPECT_TRUE(EqualsIgnoreCase("General", "gENERAL"));
  EXPECT_FALSE(EqualsIgnoreCase("\x82", "\x90"));
  EXPECT_FALSE(EqualsIgnoreCase("ab", "abc"));

  // ProperCase upper-cases a letter after any non-letter, including an apostrophe, a hyphen or a
  // digit, and lowers the rest. So "mcDONALD's" becomes "Mcdonald'S" and "x1y" becomes "X1Y".
  struct Case {
    const char* in;
    const char* want;
  } cases[] = {
      {"mcDONALD's BAR-b-q", "Mcdonald'S Bar-B-Q"},
      {"x1y", "X1Y"},
      {"\x82" "abc", "\x82" "Abc"},  // bytes above 127 separate words
      {"  JOHN  doe", "  John  Doe"},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(ProperCase(c.in), c.want) << c.in;
}

// TrimBlanks removes spaces only, so a leading tab stays. RemoveBackslashes also trims the
// surrounding spaces. IsDigits is true for the empty string.
TEST(Words, TrimAndExtract) {
  EXPECT_EQ(TrimChar("xxaxx", 'x'), "a");
  EXPECT_EQ(TrimChar("xxxx", 'x'), "");
  EXPECT_EQ(TrimBlanks("  a b  "), "a b");
  EXPECT_EQ(TrimBlanks("\ta "), "\ta");
  EXPECT_EQ(FirstWord("  ab cd "), "ab");
  EXPECT_EQ(FirstWord("abc"), "abc");
  EXPECT_EQ(RemoveBackslashes(" \\a\\b\\ "), "ab");
  EXPECT_TRUE(IsDigits(""));
  EXPECT_TRUE(IsDigits("0123456789"));
  EXPECT_FALSE(IsDigits("12a"));
  EXPECT_FALSE(IsDigits(" 1"));

  // n counts from 1, and an n of 0, a negative n or one past the last word gives "". A ';' that
  // ends a word is kept at the start of the next, so word 3 of "a b;c" is ";c".
  struct Case {
    const char* text;
    int n;
    const char* want;
  } cases[] = {
      {"a b;c", 1, "a"},   {"a b;c", 2, "b"},    {"a b;c", 3, ";c"},  {"a b;c", 4, ""},
      {"a b;c", 0, ""},    {"a b;c", -1, ""},    {"\t a\tb", 2, "b"}, {";;x ", 1, ";x"},
      {"a;", 2, ""},       {"", 1, ""},          {"one two", 2, "two"},
  };
  for (const Case& c : cases) EXPECT_EQ(ExtractWord(c.text, c.n), c.want) << c.text << " " << c.n;
}

// A backslash is added to any non-empty text that does not already end in one, even a path written
// with forward slashes; empty text stays empty.
TEST(AddBackslash, OnlyWhenMissing) {
  EXPECT_EQ(AddBackslash(""), "");
  EXPECT_EQ(AddBackslash("C:"), "C:\\");
  EXPECT_EQ(AddBackslash("C:\\LOGS\\"), "C:\\LOGS\\");
  EXPECT_EQ(AddBackslash("/srv/bbs"), "/srv/bbs\\");
}

// A pipe code is '|' plus two characters, the second a digit: "|x5" counts and "|ab" does not.
// codeLength totals their bytes at 3 per code, so "|03ab|B7c" gives 6.
TEST(PipeCodes, StripAndLength) {
  struct Case {
    const char* text;
    const char* stripped;
    size_t codeLength;
  } cases[] = {
      {"|03ab|B7c", "abc", 6},  {"a|", "a|", 0},     {"|0", "|0", 0},   {"|ab", "|ab", 0},
      {"|x5yz", "yz", 3},       {"plain", "plain", 0}, {"", "", 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(StripPipeCodes(c.text), c.stripped) << c.text;
    EXPECT_EQ(PipeCodeLength(c.text), c.codeLength) << c.text;
  }
}

// Width counts visible characters only. "|03ab" padded to 4 gains two blanks, and "|01abcdef" cut
// to 3 keeps the code plus "abc".
TEST(PipeCodes, PadToWidth) {
  EXPECT_EQ(PadToWidth("|03ab", 4), "|03ab  ");
  EXPECT_EQ(PadToWidth("abcdef", 3), "abc");
  EXPECT_EQ(PadToWidth("|01abcdef", 3), "|01abc");
  EXPECT_EQ(PadToWidth("", 2), "  ");
  // The cut allows for every code in the text, also those past the cut.
  EXPECT_EQ(PadToWidth("abcdef|01", 3), "abcdef");
}

// The expected blank counts equal width/2 - len/2 - 2 with a default width of 80. That gives
// 40-2-2=36 for four or five characters, 38 for none and 20-2-2=16 at width 40; 78 characters get
// no blanks.
TEST(Centre, BlanksFromWindowWidth) {
  EXPECT_EQ(Centre("abcd"), std::string(36, ' ') + "abcd");
  EXPECT_EQ(Centre("abcde"), std::string(36, ' ') + "abcde");
  EXPECT_EQ(Centre(""), std::string(38, ' '));
  EXPECT_EQ(Centre("abcd", 40), std::string(16, ' ') + "abcd");
  const std::string wide(78, 'x');
  EXPECT_EQ(Centre(wide), wide);
}

}  // namespace
}  // namespace brim::util
