// Path mapping and case-insensitive lookup of the host file system.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/file_system.h"
#include "support/temp_dir.h"

namespace brim::platform {
namespace {

class HostPathTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir.Write("c/Max/Max.Prm", "prm");
    dir.MakeDir("c/work");
    dir.MakeDir("c/Msg/Echo");
    fs = MakeHostFileSystem(dir / "c/work");
    fs->SetDrives({{'C', dir / "c/"}, {'d', dir / "d-missing"}});
  }

  std::vector<std::string> Listing(std::string_view sub) const {
    std::vector<std::string> names;
    for (auto& e : std::filesystem::directory_iterator(dir / sub))
      names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

  test::TempDir dir;
  std::unique_ptr<FileSystem> fs;
};

TEST_F(HostPathTest, MapsDosAndLinuxNames) {
  const std::string c = dir / "c";
  struct Case {
    std::string name;
    std::string expected;
  } cases[] = {
      {"C:\\MAX\\MAX.PRM", c + "/Max/Max.Prm"},
      {"c:/max/max.prm", c + "/Max/Max.Prm"},
      {"c:\\\\max//max.prm", c + "/Max/Max.Prm"},
      {"C:\\MAX\\new.Dat", c + "/Max/new.Dat"},        // missing leaf kept as written
      {"C:\\NewDir\\File.TXT", c + "/NewDir/File.TXT"},  // and every missing part after it
      {"C:\\msg\\ECHO\\1.MSG", c + "/Msg/Echo/1.MSG"},
      {"C:", c},
      {"C:\\", c},
      {"C:\\..\\..", c},  // never above the drive's root
      {"C:\\MAX\\..\\..\\..\\etc", c + "/etc"},
      {"C:\\Missing\\..\\max", c + "/Max"},
      {"c:\\max\\.\\max.prm", c + "/Max/Max.Prm"},
      {"D:\\FILE", dir / "d-missing/FILE"},  // the entry's directory need not exist
      {"E:\\DOOR.SYS", "/DOOR.SYS"},          // a drive without an entry is "/"
      {"\\DOOR.SYS", "/DOOR.SYS"},
      {"/DOOR.SYS", "/DOOR.SYS"},
      {"WORK.3", c + "/work/WORK.3"},
      {".\\x", c + "/work/x"},
      {"..\\MAX\\MAX.PRM", c + "/Max/Max.Prm"},
      {"", c + "/work"},
      {c + "/Max/Max.Prm", c + "/Max/Max.Prm"},  // Linux absolute paths pass through
      {"/tmp", "/tmp"},
      {std::string("C:\\MAX\\MAX.PRM\0\\..\\x", 21), c + "/Max/Max.Prm"},  // ends at NUL
  };
  for (const auto& tc : cases) EXPECT_EQ(fs->HostPath(tc.name), tc.expected) << tc.name;

  std::string up;
  for (int i = 0; i < 40; ++i) up += "..\\";
  EXPECT_EQ(fs->HostPath(up + "x"), "/x");
}

TEST_F(HostPathTest, RelativeDriveEntryAndCurrentDirectory) {
  fs->SetDrives({{'C', dir / "c"}, {'X', "../Max"}});  // X: against the current directory
  EXPECT_EQ(fs->HostPath("x:max.prm"), dir / "c/Max/Max.Prm");
  ASSERT_EQ(fs->ChangeDir("C:\\MSG\\echo"), fserr::kOk);
  EXPECT_EQ(fs->CurrentDir(), dir / "c/Msg/Echo");
  EXPECT_EQ(fs->HostPath("..\\..\\MAX\\MAX.PRM"), dir / "c/Max/Max.Prm");
  EXPECT_NE(std::filesystem::current_path().string(), dir / "c/Msg/Echo");
}

TEST_F(HostPathTest, ExactSpellingWinsThenUpperThenLowerThenByteOrder) {
  struct Case {
    std::vector<std::string> onDisk;
    std::string asked;
    std::string found;
  } cases[] = {
      {{"FOO.MSG", "Foo.Msg", "foo.msg"}, "Foo.Msg", "Foo.Msg"},
      {{"FOO.MSG", "Foo.Msg", "foo.msg"}, "fOO.mSG", "FOO.MSG"},
      {{"Foo.Msg", "foo.msg"}, "FOO.MSG", "foo.msg"},
      {{"fOO.mSG", "Foo.Msg"}, "foo.msg", "Foo.Msg"},  // byte order: 'F' < 'f'
      {{"Area.Sqd"}, "AREA.SQD", "Area.Sqd"},
      {{"123"}, "123", "123"},
  };
  int n = 0;
  for (const auto& tc : cases) {
    const std::string sub = "case" + std::to_string(n++);
    for (const auto& name : tc.onDisk) dir.Write(sub + "/" + name, name);
    EXPECT_EQ(fs->HostPath(dir / sub + "/" + tc.asked), dir / sub + "/" + tc.found) << tc.asked;
    // The same once the directory's listing is remembered.
    fs->HostPath(dir / sub + "/nOt.tHeRe");
    EXPECT_EQ(fs->HostPath(dir / sub + "/" + tc.asked), dir / sub + "/" + tc.found) << tc.asked;
  }
}

// Mixed spellings are remembered per directory, but what another program
// does meanwhile is always seen: a file made after the first lookup, and a
// file whose spelling changed since, are found.
TEST_F(HostPathTest, RememberedSpellingsNeverHideWhatChangedOnDisk) {
  dir.Write("m/Gen0001.Sqd", "x");
  EXPECT_EQ(fs->HostPath(dir / "m/GEN0001.sqd"), dir / "m/Gen0001.Sqd");
  dir.Write("m/Gen0002.Sqd", "x");  // after the directory was read
  EXPECT_EQ(fs->HostPath(dir / "m/gen0002.SQD"), dir / "m/Gen0002.Sqd");
  std::filesystem::rename(dir / "m/Gen0001.Sqd", dir / "m/gEN0001.Sqd");
  EXPECT_EQ(fs->HostPath(dir / "m/GEN0001.sqd"), dir / "m/gEN0001.Sqd");
  std::filesystem::remove(dir / "m/gEN0001.Sqd");
  EXPECT_EQ(fs->HostPath(dir / "m/GEN0001.sqd"), dir / "m/GEN0001.sqd");  // as written: gone
}

TEST_F(HostPathTest, CreatedFileKeepsItsNameUnlessAnotherSpellingExists) {
  FileHandle f;
  ASSERT_EQ(fs->Create("C:\\Msg\\New.Sqd", kModeReadWrite, f), fserr::kOk);
  ASSERT_EQ(fs->Write(f, "one", 3), fserr::kOk);
  fs->Close(f);
  ASSERT_EQ(fs->Create("C:\\MSG\\NEW.SQD", kModeReadWrite, f), fserr::kOk);
  fs->Close(f);
  ASSERT_EQ(fs->OpenAppend("c:\\msg\\new.sqd", f), fserr::kOk);
  fs->Close(f);
  ASSERT_EQ(fs->MakeDir("C:\\MSG\\Sub"), fserr::kOk);
  EXPECT_EQ(Listing("c/Msg"), (std::vector<std::string>{"Echo", "New.Sqd", "Sub"}));
  EXPECT_EQ(fs->MakeDir("c:\\msg\\SUB"), fserr::kFileExists);
}

TEST_F(HostPathTest, DotNamesNeverMatchAnEntry) {
  // "..." is an ordinary name on Linux; "." and ".." only ever move lexically.
  dir.Write("c/work/.../f", "x");
  EXPECT_EQ(fs->HostPath("...\\F"), dir / "c/work/.../f");
  EXPECT_EQ(fs->HostPath("C:\\..\\MAX"), dir / "c/Max");
  EXPECT_EQ(fs->HostPath("C:\\.."), dir / "c");
}

}  // namespace
}  // namespace brim::platform
