/*
 * Checks IniFile::Load and the one-shot helpers ReadIniString and ReadIniInteger against a host
 * file system rooted in a temp directory. A missing or unreadable ini.os2 yields the defaults.
 * Each helper call rereads the file, so an edit shows at once. Loading in chunks gives the same
 * lines as FromBytes on the same bytes.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/file_system.h"
#include "session/ini_file.h"
#include "support/temp_dir.h"

namespace brim {
namespace {

class IniFileLoadTest : public ::testing::Test {
 protected:
  test::TempDir dir;
  std::unique_ptr<platform::FileSystem> fs = platform::MakeHostFileSystem(dir.path());
};

TEST_F(IniFileLoadTest, MissingOrUnreadableFileGivesDefaults) {
  IniFile ini;
  EXPECT_FALSE(IniFile::Load(*fs, "ini.os2", ini));
  EXPECT_EQ(ini.ReadString("general", "Debug", "NO"), "NO");
  EXPECT_EQ(ReadIniString(*fs, "ini.os2", "general", "Debug", "NO"), "NO");
  EXPECT_EQ(ReadIniInteger(*fs, "ini.os2", "general", "ReadMode", 64), 64);

  dir.MakeDir("ini.os2");  // opens, but cannot be read
  IniFile::Load(*fs, "ini.os2", ini);
  EXPECT_EQ(ini.ReadString("general", "Debug", "NO"), "NO");
  EXPECT_EQ(ReadIniInteger(*fs, "ini.os2", "general", "ReadMode", 64), 64);
}

TEST_F(IniFileLoadTest, SingleLookupsReadTheFile) {
  dir.Write("ini.os2", "[general]\r\nDebug=TRUE\r\nReadMode= 32\r\n");
  EXPECT_EQ(ReadIniString(*fs, "ini.os2", "General", "debug", "NO"), "TRUE");
  EXPECT_EQ(ReadIniInteger(*fs, "ini.os2", "general", "ReadMode", 64), 32);
  dir.Write("ini.os2", "[general]\r\nDebug=FALSE\r\n");
  EXPECT_EQ(ReadIniString(*fs, "ini.os2", "general", "Debug", "NO"), "FALSE");
}

TEST_F(IniFileLoadTest, LinesAcrossReadChunksMatchOneScan) {
  // Line ends and long lines fall on every offset around the reader's
  // chunk boundaries.
  std::string bytes = "[general]\r\n";
  // Values of 0 to 299 bytes and rotating CRLF, LF and CR endings move line ends across every
  // chunk offset. Last=yes has no line end, so the final partial line is covered too.
  for (int i = 0; bytes.size() < 20000; ++i)
    bytes += "K" + std::to_string(i) + "=" + std::string(static_cast<size_t>(i % 300), 'v') +
             (i % 3 == 0 ? "\r\n" : i % 3 == 1 ? "\n" : "\r");
  bytes += "Last=yes";
  dir.Write("ini.os2", bytes);
  IniFile ini;
  ASSERT_TRUE(IniFile::Load(*fs, "ini.os2", ini));
  // Comparing with FromBytes checks the chunked reader against a single in-memory scan.
  EXPECT_EQ(ini.lines(), IniFile::FromBytes(bytes).lines());
  EXPECT_EQ(ini.ReadString("general", "Last", "no"), "yes");
}

}  // namespace
}  // namespace brim
