
/*
 * Checks how ReadConfiguration fills a DoorConfig from ini.os2 in the test door's start directory.
 * The fixture writes the file text, runs the reader and returns the door's config by reference.
 * The tests cover a file that sets every key, then the defaults that replace those values when the
 * file is empty. They also cover the spelling rules of each boolean flag, the installed example
 * file, string cutting and path endings, integer parsing with its fallbacks, and the [drives] map
 * reaching the file system. Because Read hands back a reference, a later ReadConfiguration on the
 * same door changes what an earlier reference shows.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "session/read_configuration.h"
#include "support/test_door.h"

namespace brim {
namespace {

class DoorConfigTest : public ::testing::Test {
 protected:
  DoorConfigTest() { t.door.session.startDir = "C:\\DOOR"; }

  // Each call overwrites ini.os2 and rereads the whole configuration into the same door, so the
  // returned reference reflects only the latest Read. Loops that call Read once per row rely on a
  // reread restoring the default of every key the new text lacks.
  const DoorConfig& Read(const std::string& ini) {
    t.dir.Write("ini.os2", ini);
    ReadConfiguration(t.door);
    return t.door.config;
  }

  test::TestDoor t;
};

// Every key is set to a non-default value, in CRLF lines with mixed key case. SysSec is written
// with a blank before =, because only that spelling is read (see IntegerKeys). LogPath has no
// trailing backslash, so the reader's added one can be checked.
constexpr const char* kFull =
    "[general]\r\n"
    "ReadMode=32\r\n"
    "WriteMode=34\r\n"
    "setlastread=FALSE\r\n"
    "DropType=3\r\n"
    "SysSec =100\r\n"
    "Welcome=WELCOME.TXT\r\n"
    "Latest=NEWS.TXT\r\n"
    "Logoff=BYE.TXT\r\n"
    "Files=NEWFILES.TXT\r\n"
    "BBSCity=Springfield, USA\r\n"
    "BBSPhone=1-555-0100\r\n"
    "MainZone=1\r\n"
    "mainnet=234\r\n"
    "mainnode=5\r\n"
    "bluefreqs=0\r\n"
    "WorkDirectory=D:\\TMP\\WORK\r\n"
    "LogPath=D:\\LOGS\r\n"
    "LogFile=NODE\r\n"
    "DstPath=D:\\OUT\r\n"
    "PrmPath=D:\\BBS\\BBS.PRM\r\n"
    "LastUserPath=D:\\BBS\\\r\n"
    "Debug=TRUE\r\n"
    "CheckBarricades=TRUE\r\n"
    "CheckKeys=TRUE\r\n"
    "Desqview=true\r\n"
    "[compress]\r\n"
    "zipcompress=7zz\r\n"
    "zipadd=a -tzip\r\n"
    "zipuncompress=unzip\r\n"
    "zipunzip=-o\r\n"
    "arjcompress=arj\r\n"
    "arjadd=a -e -m1\r\n"
    "unarj=e -y\r\n"
    "lhacompress=lha-wrap\r\n"
    "lhaadd=a\r\n"
    "unlha=x\r\n"
    "rarcompress=unrar\r\n"
    "raradd=a\r\n"
    "unrar=x\r\n"
    "[mail]\r\n"
    "noconfig=FALSE\r\n"
    "netcrash=TRUE\r\n"
    "mailattach=true\r\n"
    "KillSent=TRUE\r\n"
    "hold=TRUE\r\n"
    "immediate=TRUE\r\n"
    "freq=TRUE\r\n"
    "direct=TRUE\r\n"
    "UUCPBASE=UUCP\r\n"
    "[protocol]\r\n"
    "zsend=sz -b\r\n"
    "zrec=rz -b\r\n"
    "xsend=sx\r\n"
    "xrec=rx\r\n"
    "ysend=sb\r\n"
    "yrec=rb\r\n"
    "Protodriver=zdriver\r\n"
    "[drives]\r\n"
    "D=/srv/bbs\r\n";

// The first half reads kFull. The second half writes an empty file into the same door and checks
// that c, still the same reference, now shows each default.
TEST_F(DoorConfigTest, EveryKeyIsReadAndEveryDefaultRestored) {
  const DoorConfig& c = Read(kFull);
  EXPECT_EQ(c.ReadMode, 32);
  EXPECT_EQ(c.WriteMode, 34);
  EXPECT_FALSE(c.setlastread);
  EXPECT_EQ(c.DropType, 3);
  EXPECT_EQ(c.SysSec, 100);
  EXPECT_EQ(c.Welcome, "WELCOME.TXT");
  EXPECT_EQ(c.Latest, "NEWS.TXT");
  EXPECT_EQ(c.Logoff, "BYE.TXT");
  EXPECT_EQ(c.Files, "NEWFILES.TXT");
  EXPECT_EQ(c.BBSCity, "Springfield, USA");
  EXPECT_EQ(c.BBSPhone, "1-555-0100");
  EXPECT_EQ(c.MainZone, 1);
  EXPECT_EQ(c.mainnet, 234);
  EXPECT_EQ(c.mainnode, 5);
  EXPECT_EQ(c.bluefreqs, 0);
  EXPECT_EQ(c.WorkDirectory, "D:\\TMP\\WORK");
  // LogPath gains a trailing backslash: D:\LOGS becomes D:\LOGS\.
  EXPECT_EQ(c.LogPath, "D:\\LOGS\\");
  EXPECT_EQ(c.LogFile, "NODE");
  EXPECT_EQ(c.DstPath, "D:\\OUT");
  EXPECT_EQ(c.PrmPath, "D:\\BBS\\BBS.PRM");
  EXPECT_EQ(c.LastUserPath, "D:\\BBS\\");
  EXPECT_TRUE(c.Debug);
  EXPECT_TRUE(c.CheckBarricades);
  EXPECT_TRUE(c.CheckKeys);
  EXPECT_TRUE(c.Desqview);
  // The related command strings are joined with | so one comparison checks them together and a
  // failure prints all of them.
  EXPECT_EQ(c.zipcompress + "|" + c.zipadd + "|" + c.zipuncompress + "|" + c.zipunzip,
            "7zz|a -tzip|unzip|-o");
  EXPECT_EQ(c.arjcompress + "|" + c.arjadd + "|" + c.unarj, "arj|a -e -m1|e -y");
  EXPECT_EQ(c.lhacompress + "|" + c.lhaadd + "|" + c.unlha, "lha-wrap|a|x");
  EXPECT_EQ(c.rarcompress + "|" + c.raradd + "|" + c.unrar, "unrar|a|x");
  EXPECT_FALSE(c.noconfig);
  EXPECT_TRUE(c.netcrash && c.mailattach && c.KillSent && c.hold && c.immediate && c.freq &&
              c.direct);
  EXPECT_EQ(c.UUCPBASE, "UUCP");
  EXPECT_EQ(c.zsend + "|" + c.zrec + "|" + c.xsend + "|" + c.xrec + "|" + c.ysend + "|" + c.yrec,
            "sz -b|rz -b|sx|rx|sb|rb");
  EXPECT_EQ(c.Protodriver, "zdriver");
  EXPECT_EQ(c.drives, (std::map<char, std::string>{{'D', "/srv/bbs"}}));

  // Without the file, every field goes back to its default.
  t.dir.Write("ini.os2", "");
  ReadConfiguration(t.door);
  EXPECT_EQ(c.ReadMode, 64);
  EXPECT_EQ(c.WriteMode, 66);
  EXPECT_TRUE(c.setlastread);
  EXPECT_EQ(c.DropType, 2);
  EXPECT_EQ(c.SysSec, 255);
  EXPECT_EQ(c.Welcome + c.Latest + c.Logoff + c.Files + c.BBSCity + c.BBSPhone, "");
  EXPECT_EQ(c.MainZone + c.mainnet + c.mainnode, 0);
  EXPECT_EQ(c.bluefreqs, 1);
  // UnpackLimit is absent from kFull, so it holds its default of 32 here.
  EXPECT_EQ(c.UnpackLimit, 32);
  EXPECT_EQ(c.WorkDirectory, "C:\\DOOR\\work");
  EXPECT_EQ(c.LogPath, "C:\\DOOR\\");
  EXPECT_EQ(c.LogFile, "Brim");
  EXPECT_EQ(c.DstPath, "C:\\DOOR");
  // Unlike the other path defaults, PrmPath does not depend on startDir.
  EXPECT_EQ(c.PrmPath, "c:\\max\\max.prm");
  EXPECT_EQ(c.LastUserPath, "");
  EXPECT_FALSE(c.Debug || c.CheckBarricades || c.CheckKeys || c.Desqview);
  EXPECT_EQ(c.zipcompress + "|" + c.zipadd + "|" + c.zipuncompress + "|" + c.zipunzip,
            "pkzip.exe|-a|pkunzip.exe|-)");
  EXPECT_EQ(c.arjcompress + "|" + c.arjadd + "|" + c.unarj, "arj.exe|a /m1|e");
  EXPECT_EQ(c.lhacompress + "|" + c.lhaadd + "|" + c.unlha, "lha.exe|a /m|e");
  EXPECT_EQ(c.rarcompress + "|" + c.raradd + "|" + c.unrar, "rar.exe|a /y|e");
  // No mail section: only noconfig is on.
  EXPECT_TRUE(c.noconfig);
  EXPECT_FALSE(c.netcrash || c.mailattach || c.KillSent || c.hold || c.immediate || c.freq ||
               c.direct);
  EXPECT_EQ(c.UUCPBASE, "");
  EXPECT_EQ(c.zsend + c.zrec + c.xsend + c.xrec + c.ysend + c.yrec + c.Protodriver, "");
  EXPECT_TRUE(c.drives.empty());
}

// No ini.os2 is written at all, yet the reader still fills in defaults, including noconfig on.
TEST_F(DoorConfigTest, MissingFileGivesDefaults) {
  ReadConfiguration(t.door);
  EXPECT_EQ(t.door.config.PrmPath, "c:\\max\\max.prm");
  EXPECT_EQ(t.door.config.WorkDirectory, "C:\\DOOR\\work");
  EXPECT_TRUE(t.door.config.noconfig);
}

// Each row writes one key, or none, under a lone section header and reads one flag back. The flags
// follow different spellings. Debug, CheckBarricades, CheckKeys, KillSent and hold accept only
// upper-case TRUE. mailattach and Utf8Output accept only lower-case true. Desqview accepts any
// case but not a trailing blank. netcrash and direct turn off only for FALSE, freq only for false,
// and immediate for FALSE or false.
TEST_F(DoorConfigTest, EachFlagHasItsOwnRule) {
  struct Case {
    const char* section;
    const char* key;
    const char* value;  // nullptr: key absent
    // A pointer to a bool member lets one loop read a different field of the returned DoorConfig
    // for each row.
    bool DoorConfig::*flag;
    bool want;
  } cases[] = {
      {"general", "setlastread", nullptr, &DoorConfig::setlastread, true},
      {"general", "setlastread", "true", &DoorConfig::setlastread, false},
      {"general", "Debug", "TRUE", &DoorConfig::Debug, true},
      {"general", "Debug", "true", &DoorConfig::Debug, false},
      {"general", "Debug", "YES", &DoorConfig::Debug, false},
      {"general", "CheckBarricades", "true", &DoorConfig::CheckBarricades, false},
      {"general", "CheckKeys", "true", &DoorConfig::CheckKeys, false},
      {"general", "Desqview", "TrUe", &DoorConfig::Desqview, true},
      {"general", "Desqview", "TRUE ", &DoorConfig::Desqview, false},
      {"general", "Utf8Output", nullptr, &DoorConfig::Utf8Output, false},
      {"general", "Utf8Output", "true", &DoorConfig::Utf8Output, true},
      {"general", "Utf8Output", "YES", &DoorConfig::Utf8Output, false},
      {"mail", "noconfig", nullptr, &DoorConfig::noconfig, true},
      {"mail", "noconfig", "true", &DoorConfig::noconfig, false},
      {"mail", "netcrash", "FALSE", &DoorConfig::netcrash, false},
      {"mail", "netcrash", "false", &DoorConfig::netcrash, true},
      {"mail", "netcrash", "no", &DoorConfig::netcrash, true},
      {"mail", "mailattach", "true", &DoorConfig::mailattach, true},
      {"mail", "mailattach", "TRUE", &DoorConfig::mailattach, false},
      {"mail", "KillSent", "TRUE", &DoorConfig::KillSent, true},
      {"mail", "KillSent", "true", &DoorConfig::KillSent, false},
      {"mail", "hold", "TRUE", &DoorConfig::hold, true},
      {"mail", "hold", "true", &DoorConfig::hold, false},
      {"mail", "immediate", "FALSE", &DoorConfig::immediate, false},
      {"mail", "immediate", "false", &DoorConfig::immediate, false},
      {"mail", "immediate", "False", &DoorConfig::immediate, true},
      {"mail", "freq", "false", &DoorConfig::freq, false},
      {"mail", "freq", "no", &DoorConfig::freq, true},
      {"mail", "direct", "FALSE", &DoorConfig::direct, false},
      {"mail", "direct", "false", &DoorConfig::direct, true},
  };
  // setlastread and noconfig are on when their key is absent, and the value true turns them off.
  // Each row starts from a full reread, because Read rewrites the file.
  for (const Case& c : cases) {
    std::string ini = "[" + std::string(c.section) + "]\r\n";
    if (c.value) ini += std::string(c.key) + "=" + c.value + "\r\n";
    // The message names the key and its value, or "(absent)", since several rows share a key.
    EXPECT_EQ(Read(ini).*c.flag, c.want) << c.key << "=" << (c.value ? c.value : "(absent)");
  }
}

// The commented example that `make install` puts into share/brim: its notes
// are no keys, and every key it shows is read as it says.
TEST_F(DoorConfigTest, TheInstalledExampleReadsAsItSays) {
  // Binary mode keeps the example's bytes, line ends included, exactly as ReadConfiguration would
  // see them.
  std::ifstream file(std::string(BRIM_SOURCE_DIR) + "/doc/ini.os2", std::ios::binary);
  const std::string example((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  // An unreadable file would read as all defaults, so the test stops here rather than let the
  // later checks run against defaults.
  ASSERT_FALSE(example.empty());
  const DoorConfig& c = Read(example);
  EXPECT_EQ(c.PrmPath, "/srv/bbs/max.prm");
  EXPECT_EQ(c.LastUserPath, "/srv/bbs");
  EXPECT_EQ(c.DropType, 4);
  EXPECT_EQ(c.SysSec, 100);
  EXPECT_EQ(c.WorkDirectory, "/srv/brim/work");
  EXPECT_EQ(c.Welcome, "");  // shown commented out
  EXPECT_TRUE(c.setlastread);
  EXPECT_FALSE(c.Utf8Output);
  EXPECT_FALSE(c.Debug);
  EXPECT_EQ(c.zipcompress, "7zz");
  EXPECT_EQ(c.zipadd, "a -tzip");
  EXPECT_EQ(c.lhacompress, "brim-lha");
  EXPECT_EQ(c.Protodriver, "brim-xfer");
  EXPECT_EQ(c.zsend, "sz");
  EXPECT_EQ(c.xrec, "rx MYBBS.REP");
  EXPECT_FALSE(c.netcrash);
  EXPECT_TRUE(c.noconfig);
  // at throws if no 'C' entry exists, which fails the test instead of inserting an empty entry.
  EXPECT_EQ(c.drives.at('C'), "/srv/bbs");
}

// Cutting rules traced from the rows: LogFile keeps 6 bytes, so NODELOGS becomes NODELO. Welcome,
// LogPath and zipadd keep 80, and LogPath gets its backslash after the cut, so 100 l's become 80
// l's plus a backslash. WorkDirectory keeps all 100. Trailing blanks stay, and a path already
// ending in / or a backslash gets nothing added.
TEST_F(DoorConfigTest, ValueConversions) {
  struct Case {
    std::string line;
    std::string DoorConfig::*field;
    std::string want;
  } cases[] = {
      {"LogFile=NODELOGS", &DoorConfig::LogFile, "NODELO"},
      {"LogPath=C:\\LOGS", &DoorConfig::LogPath, "C:\\LOGS\\"},
      {"LogPath=C:\\LOGS\\", &DoorConfig::LogPath, "C:\\LOGS\\"},
      {"LogPath=/var/log/brim/", &DoorConfig::LogPath, "/var/log/brim/"},
      {"Welcome=" + std::string(100, 'w'), &DoorConfig::Welcome, std::string(80, 'w')},
      {"LogPath=" + std::string(100, 'l'), &DoorConfig::LogPath, std::string(80, 'l') + "\\"},
      {"WorkDirectory=" + std::string(100, 'd'), &DoorConfig::WorkDirectory, std::string(100, 'd')},
      {"Latest=News File.txt  ", &DoorConfig::Latest, "News File.txt  "},
  };
  // Each row is placed as the only line under [general].
  for (const Case& c : cases)
    EXPECT_EQ(Read("[general]\r\n" + c.line + "\r\n").*c.field, c.want) << c.line;

  // The protocol driver keeps its trailing blank too.
  EXPECT_EQ(Read("[protocol]\r\nProtodriver=DRIVER.EXE \r\n").Protodriver, "DRIVER.EXE ");
  EXPECT_EQ(Read("[compress]\r\nzipadd=" + std::string(100, 'z') + "\r\n").zipadd,
            std::string(80, 'z'));
}

// SysSec is found only when written with a blank before =, so "SysSec=100" leaves the default of
// 255. The reader looks the key up with that blank as part of its name, and "syssec = 100" works
// because a leading blank in the value is accepted. A value above int16 range, such as 40000, or
// one that is not a number falls back to the default. UnpackLimit at zero or below falls back to
// 32.
TEST_F(DoorConfigTest, IntegerKeys) {
  struct Case {
    const char* line;
    int16_t DoorConfig::*field;
    int16_t want;
  } cases[] = {
      {"SysSec =100", &DoorConfig::SysSec, 100},
      {"syssec = 100", &DoorConfig::SysSec, 100},
      {"SysSec=100", &DoorConfig::SysSec, 255},
      {"SysSec =abc", &DoorConfig::SysSec, 255},
      {"ReadMode=40000", &DoorConfig::ReadMode, 64},
      {"ReadMode= 32", &DoorConfig::ReadMode, 32},
      {"WriteMode=66x", &DoorConfig::WriteMode, 66},
      {"mainnet=-5", &DoorConfig::mainnet, -5},
      {"bluefreqs={@}", &DoorConfig::bluefreqs, 1},
      {"UnpackLimit=100", &DoorConfig::UnpackLimit, 100},
      {"UnpackLimit=", &DoorConfig::UnpackLimit, 32},
      {"UnpackLimit=0", &DoorConfig::UnpackLimit, 32},  // no limit at all is no choice
      {"UnpackLimit=-4", &DoorConfig::UnpackLimit, 32},
  };
  // The capitalised [GENERAL] header shows that section names match regardless of letter case.
  for (const Case& c : cases)
    EXPECT_EQ(Read("[GENERAL]\r\n" + std::string(c.line) + "\r\n").*c.field, c.want) << c.line;

  // DropType keeps the low byte of the value read: 259 = 256 + 3 gives 3, and -1 gives 255. 70000
  // is outside int16 range, so the default 2 is used.
  EXPECT_EQ(Read("[general]\r\nDropType=259\r\n").DropType, 3);
  EXPECT_EQ(Read("[general]\r\nDropType=-1\r\n").DropType, 255);
  EXPECT_EQ(Read("[general]\r\nDropType=70000\r\n").DropType, 2);
}

// The [Drives] header in mixed case still matches. The key c becomes C, and the blanks around the
// path are trimmed. The empty E= and the ;-commented F line add no entries.
TEST_F(DoorConfigTest, DrivesReachTheFileSystem) {
  t.dir.Write("cdrive/MAX/max.prm", "x");
  const DoorConfig& c = Read("[general]\r\nDebug=TRUE\r\n[Drives]\r\nc= " + t.dir.path() +
                             "/cdrive \r\nE=\r\n;F=/nowhere\r\n");
  EXPECT_EQ(c.drives, (std::map<char, std::string>{{'C', t.dir.path() + "/cdrive"}}));
  // HostPath sends c:\max\max.prm through the C entry and finds the file under the on-disk
  // spelling MAX.
  EXPECT_EQ(t.door.os.fs.HostPath("c:\\max\\max.prm"), t.dir.path() + "/cdrive/MAX/max.prm");
}

}  // namespace
}  // namespace brim
