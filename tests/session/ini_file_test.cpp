/*
 * Feeds IniFile::FromBytes with byte strings and checks ReadString and ReadInteger against exact
 * parsing rules. Section names and keys match regardless of letter case, but blanks are never
 * trimmed. A blank around the brackets or before = hides the entry, while looking up the key with
 * the blank, "Debug ", finds it. Only the first matching section and the first matching key count,
 * and an empty value returns the default. CR, LF, CRLF and LF CR all end a line, and NUL bytes are
 * ordinary text.
 */
#include "session/ini_file.h"

#include <gtest/gtest.h>

#include <string>

namespace brim {
namespace {

using namespace std::string_literals;

TEST(IniFile, StringLookups) {
  struct Case {
    const char* what;
    std::string file, section, key, want;
  } cases[] = {
      {"section letter case", "[GENERAL]\r\nDebug=TRUE\r\n", "general", "Debug", "TRUE"},
      {"blank before section", " [general]\r\nDebug=TRUE\r\n", "general", "Debug", "dflt"},
      {"blank after section", "[general] \r\nDebug=TRUE\r\n", "general", "Debug", "dflt"},
      {"key letter case", "[general]\r\ndebug=TRUE\r\n", "general", "Debug", "TRUE"},
      {"blank before =", "[general]\r\nDebug = TRUE\r\n", "general", "Debug", "dflt"},
      {"blank in key", "[general]\r\nDebug = TRUE\r\n", "general", "Debug ", " TRUE"},
      {"key with blank only", "[general]\r\nDebug =TRUE\r\n", "general", "Debug", "dflt"},
      {"key line in column 1", "[general]\r\n Debug=TRUE\r\n", "general", "Debug", "dflt"},
      {"past next section", "[general]\r\nName=1\r\n[other]\r\nDebug=TRUE\r\n", "general",
       "Debug", "TRUE"},
      {"key above section", "Debug=TRUE\r\n[general]\r\n", "general", "Debug", "dflt"},
      {"first key wins", "[general]\r\nDebug=one\r\nDebug=two\r\n", "general", "Debug", "one"},
      {"first empty key wins", "[general]\r\nDebug=\r\nDebug=two\r\n", "general", "Debug", "dflt"},
      {"first section only", "[general]\r\nDebug=one\r\n[general]\r\nDebug=two\r\n", "general",
       "Debug", "one"},
      {"empty value", "[general]\r\nDebug=\r\n", "general", "Debug", "dflt"},
      {"value kept whole", "[general]\r\nDebug=TRUE ;comment \r\n", "general", "Debug",
       "TRUE ;comment "},
      {"= in value", "[general]\r\nDebug=a=b\r\n", "general", "Debug", "a=b"},
      {"comment lines pass", "[general]\r\n;Debug=no\r\nDebug=yes\r\n", "general", "Debug", "yes"},
      {"section last line", "Debug=TRUE\r\n[general]\r\n", "general", "Debug", "dflt"},
      {"section last, no end", "Debug=TRUE\r\n[general]", "general", "Debug", "dflt"},
      {"last line without end", "[general]\r\nDebug=TRUE", "general", "Debug", "TRUE"},
      {"no section", "Debug=TRUE\r\n", "general", "Debug", "dflt"},
      {"empty file", "", "general", "Debug", "dflt"},
      {"LF only", "[general]\nDebug=TRUE\n", "general", "Debug", "TRUE"},
      {"CR only", "[general]\rDebug=TRUE\r", "general", "Debug", "TRUE"},
      {"LF CR", "[general]\n\rDebug=TRUE\n\r", "general", "Debug", "TRUE"},
      {"NUL is text", "[general]\r\n\0\0\r\nDebug=A\0B\r\n"s, "general", "Debug", "A\0B"s},
      {"NUL in section line", "[gen\0eral]\r\nDebug=TRUE\r\n"s, "general", "Debug", "dflt"},
      {"empty key", "[general]\r\n=x\r\n", "general", "", "x"},
  };
  // Each case builds its own IniFile. The cases with an s suffix keep their embedded NUL bytes in
  // the std::string.
  for (const Case& c : cases) {
    IniFile ini = IniFile::FromBytes(c.file);
    EXPECT_EQ(ini.ReadString(c.section, c.key, "dflt"), c.want) << c.what;
  }
}

// A line keeps only its first 255 bytes: "Debug=" takes 6, which leaves 249 a's of the 300. Next
// is still found, because the cut-off rest of the line is dropped.
TEST(IniFile, OnlyFirst255BytesOfALineCount) {
  const std::string longValue(300, 'a');
  IniFile ini = IniFile::FromBytes("[general]\r\nDebug=" + longValue + "\r\nNext=1\r\n");
  EXPECT_EQ(ini.ReadString("general", "Debug", "d"), std::string(255 - 6, 'a'));
  EXPECT_EQ(ini.ReadString("general", "Next", "d"), "1");

  // The rest of a long line is skipped, not read as a line of its own.
  ini = IniFile::FromBytes("[general]\nX=" + std::string(253, 'x') + "Debug=LATE\nY=2\n");
  // "X=" plus 253 x's is exactly 255 bytes, so "Debug=LATE" falls past the cut and is never read
  // as a key.
  EXPECT_EQ(ini.ReadString("general", "Debug", "d"), "d");
  EXPECT_EQ(ini.ReadString("general", "Y", "d"), "2");

  // A section line is compared on its first 255 bytes too.
  ini = IniFile::FromBytes("[general]" + std::string(300, ' ') + "\nDebug=1\n");
  // The cut section line is "[general]" followed by 246 blanks, which does not equal "[general]",
  // so Debug is not found.
  EXPECT_EQ(ini.ReadString("general", "Debug", "d"), "d");
  for (const std::string& line : ini.lines()) EXPECT_LE(line.size(), 255u);
}

// A leading blank and a sign are accepted within int16 range. Values outside that range, trailing
// text (even one blank), an empty value and non-numeric text all give the default 99.
TEST(IniFile, IntegerLookups) {
  struct Case {
    std::string value;
    int16_t want;
  } cases[] = {
      {"42", 42},   {" 42", 42},    {"-5", -5},     {"+7", 7},      {"32767", 32767},
      {"-32768", -32768},           {"32768", 99},  {"-32769", 99}, {"99999999999", 99},
      {"{@}", 99},  {"12abc", 99},  {"42 ", 99},    {"", 99},       {"abc", 99},
      {"$10", 99},
  };
  for (const Case& c : cases) {
    IniFile ini = IniFile::FromBytes("[general]\r\nReadMode=" + c.value + "\r\n");
    EXPECT_EQ(ini.ReadInteger("general", "ReadMode", 99), c.want) << '"' << c.value << '"';
  }
  // A default-constructed IniFile has no lines, so any lookup returns the default it is given.
  EXPECT_EQ(IniFile().ReadInteger("general", "ReadMode", -3), -3);
}

}  // namespace
}  // namespace brim
