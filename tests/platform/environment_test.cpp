/*
 * Checks how a program name is found and what the host environment reports. FindProgramFile looks
 * in the file system's current directory first, then in each PATH entry in order. It matches names
 * without regard to case and skips directories, and a name with a directory part is taken as it
 * stands. MakeHostEnvironment takes argc and argv and exposes PATH, the arguments after the
 * program name, and the running executable's path.
 */
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/environment.h"
#include "platform/file_system.h"
#include "support/temp_dir.h"

namespace brim::platform {
namespace {

TEST(FindProgramFileTest, CurrentDirectoryThenPathInOrder) {
  test::TempDir dir;
  for (const char* f : {"cur/here", "cur/both", "cur/sub/tool", "bin1/both", "bin1/first",
                        "bin2/first", "bin2/later", "bin2/dirname", "bin2/Mixed"})
    dir.Write(f, "#!/bin/sh\n");
  dir.MakeDir("bin1/dirname");
  auto fs = MakeHostFileSystem(dir / "cur");
  // The empty entry between the two colons does not stop the search from reaching bin2, as the
  // later case shows.
  FixedEnvironment env(dir / "bin1" + "::" + dir / "bin2", {});
  // "tool" is not found even though cur/sub/tool exists, because only a name with a directory part
  // reaches into sub. "/first" is absolute and names the root, so PATH is not searched for it.
  struct Case {
    std::string name;
    std::optional<std::string> found;
  } cases[] = {
      {"here", dir / "cur/here"},
      {"HERE", dir / "cur/here"},
      {"both", dir / "cur/both"},      // the current directory comes first
      {"first", dir / "bin1/first"},   // then the PATH in order
      {"later", dir / "bin2/later"},
      {"dirname", dir / "bin2/dirname"},  // a directory is no program
      {"mixed", dir / "bin2/Mixed"},
      {"sub/tool", dir / "cur/sub/tool"},  // with a directory: as it stands, no search
      {"sub\\tool", dir / "cur/sub/tool"},
      {"tool", std::nullopt},
      {"../bin2/later", dir / "bin2/later"},
      {dir / "bin1/first", dir / "bin1/first"},
      {dir / "bin1/nothing", std::nullopt},
      {"/first", std::nullopt},
      {"nothing", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& tc : cases) EXPECT_EQ(FindProgramFile(*fs, env, tc.name), tc.found) << tc.name;
}

TEST(HostEnvironmentTest, PathProgramAndArguments) {
  char prog[] = "brim", a1[] = "/L", a2[] = "-N2";
  char* argv[] = {prog, a1, a2, nullptr};
  auto env = MakeHostEnvironment(3, argv);
  const char* path = getenv("PATH");
  EXPECT_EQ(env->PathVariable(), path != nullptr ? path : "");
  EXPECT_EQ(env->Arguments(), (std::vector<std::string>{"/L", "-N2"}));
  // The program path comes from /proc/self/exe, not from argv[0], which here is only "brim".
  EXPECT_EQ(env->ProgramPath(), std::filesystem::read_symlink("/proc/self/exe").string());
}

}  // namespace
}  // namespace brim::platform
