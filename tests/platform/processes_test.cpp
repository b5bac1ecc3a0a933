// External programs: small shell scripts stand in for archivers and drivers.
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "platform/file_system.h"
#include "platform/process.h"
#include "support/temp_dir.h"

namespace brim::platform {
namespace {

class ProcessesTest : public ::testing::Test {
 protected:
  std::string Script(std::string_view name, std::string_view body) {
    dir.Write(name, "#!/bin/sh\n" + std::string(body) + "\n");
    chmod((dir / name).c_str(), 0755);
    return dir / name;
  }

  // Runs a program with its output into a file; gives that output.
  std::string Output(ProgramRun run, ProgramResult* result = nullptr) {
    int out = open((dir / "out.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    run.stdoutFd = out;
    ProgramResult r = processes->Run(run);
    close(out);
    if (result != nullptr) *result = r;
    return dir.Read("out.txt");
  }

  test::TempDir dir;
  std::unique_ptr<Processes> processes = MakeHostProcesses();
};

TEST(SplitArgumentsTest, SplitsOnBlanks) {
  using V = std::vector<std::string>;
  const std::pair<const char*, V> cases[] = {
      {"", {}},
      {"   ", {}},
      {"a -tzip  @qwklist", {"a", "-tzip", "@qwklist"}},
      {"  lead and trail  ", {"lead", "and", "trail"}},
      {"tab\tsep", {"tab", "sep"}},
      {"'quoted words' \"too\"", {"'quoted", "words'", "\"too\""}},
      {"x;rm -rf $(HOME)|y", {"x;rm", "-rf", "$(HOME)|y"}},
  };
  for (const auto& [text, words] : cases) EXPECT_EQ(SplitArguments(text), words) << text;
}

TEST_F(ProcessesTest, ArgumentsReachTheProgramWordForWord) {
  const std::string args = Script("args", "for a in \"$@\"; do printf '[%s]' \"$a\"; done");
  EXPECT_EQ(Output({args, "e  -y ROOT.REP ; touch pwned $(touch pwned2) `id` *", dir.path()}),
            "[e][-y][ROOT.REP][;][touch][pwned][$(touch][pwned2)][`id`][*]");
  EXPECT_FALSE(dir.Exists("pwned"));
  EXPECT_FALSE(dir.Exists("pwned2"));
}

TEST_F(ProcessesTest, ANameWithBlanksOrSemicolonsRunsNothing) {
  const std::string programs[] = {"/bin/touch " + (dir / "pwned"), "/bin/true;touch pwned",
                                  "true", "/bin/sh -c 'touch pwned'"};
  for (const std::string& program : programs) {
    ProgramResult r = processes->Run({program, "", dir.path()});
    EXPECT_FALSE(r.started) << program;
  }
  EXPECT_FALSE(dir.Exists("pwned"));
}

TEST_F(ProcessesTest, RunsInTheWorkDirectoryWithRedirectedStreams) {
  dir.MakeDir("work");
  dir.Write("in.txt", "from stdin");
  const std::string prog = Script("prog", "pwd; cat; echo oops >&2");
  int in = open((dir / "in.txt").c_str(), O_RDONLY | O_CLOEXEC);
  int err = open((dir / "err.txt").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
  ProgramRun run{prog, "", dir / "work", in, -1, err};
  EXPECT_EQ(Output(run), dir / "work\nfrom stdin");
  EXPECT_EQ(dir.Read("err.txt"), "oops\n");
  close(in);
  close(err);

  // -1 everywhere: /dev/null, so the program neither waits for input nor
  // writes anywhere it should not.
  run.stdinFd = run.stderrFd = -1;
  EXPECT_EQ(Output(run), dir / "work\n");
}

TEST_F(ProcessesTest, TheConnectionAsStandardInputAndOutput) {
  int pair[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair), 0);
  const std::string driver = Script("driver", "read line; echo \"got $line\"");
  ASSERT_EQ(write(pair[1], "ZRQINIT\n", 8), 8);
  ProgramResult r = processes->Run({driver, "/p1 -s ROOT.QWK", dir.path(), pair[0], pair[0], -1});
  EXPECT_TRUE(r.started);
  char buf[64] = {};
  ASSERT_GT(read(pair[1], buf, sizeof buf - 1), 0);
  EXPECT_STREQ(buf, "got ZRQINIT\n");
  close(pair[0]);
  close(pair[1]);
}

TEST_F(ProcessesTest, ExitStatusIsRecorded) {
  ProgramResult r;
  r = processes->Run({Script("ok", "exit 0"), "", dir.path()});
  EXPECT_TRUE(r.started);
  EXPECT_EQ(r.exitStatus, 0);
  r = processes->Run({Script("fails", "exit 3"), "", dir.path()});
  EXPECT_TRUE(r.started);
  EXPECT_EQ(r.exitStatus, 3);
  r = processes->Run({Script("killed", "kill -9 $$"), "", dir.path()});
  EXPECT_TRUE(r.started);
  EXPECT_EQ(r.exitStatus, -1);
}

TEST_F(ProcessesTest, NotStartedWhenItCannotRun) {
  dir.Write("plain", "not a program");
  const std::string ok = Script("ok", "exit 0");
  const ProgramRun cases[] = {
      {"", "", dir.path()},
      {dir / "missing", "", dir.path()},
      {dir / "plain", "", dir.path()},  // not executable
      {dir.path(), "", dir.path()},     // a directory
      {ok, "", dir / "nowhere"},        // its work directory is missing
  };
  for (const auto& run : cases) {
    ProgramResult r = processes->Run(run);
    EXPECT_FALSE(r.started) << run.program << " in " << run.workDir;
  }
}

TEST_F(ProcessesTest, DoorFilesAreNotInherited) {
  auto fs = MakeHostFileSystem(dir.path());
  FileHandle f;
  ASSERT_EQ(fs->Create("held.dat", kModeReadWrite, f), fserr::kOk);
  const std::string probe = Script("probe", "test -e /proc/self/fd/$1 && echo open || echo closed");
  EXPECT_EQ(Output({probe, std::to_string(f.fd()), dir.path()}), "closed\n");
}

TEST_F(ProcessesTest, AFileSizeLimitCutsEveryFileTheProgramAndItsChildrenWrite) {
  ProgramRun run{Script("big", "head -c 5000 /dev/zero > one\nsh -c 'head -c 5000 /dev/zero > two'\n"
                               "head -c 100 /dev/zero > small"),
                 "", dir.path()};
  run.fileSizeLimit = 1000;
  const ProgramResult r = processes->Run(run);
  EXPECT_TRUE(r.started);
  EXPECT_FALSE(r.stopped);
  for (const char* name : {"one", "two"}) EXPECT_EQ(dir.Read(name).size(), 1000u) << name;
  EXPECT_EQ(dir.Read("small").size(), 100u);
}

TEST_F(ProcessesTest, KeepRunningStopsTheProgramWithEverythingItStarted) {
  // The writer is a child of the script, as an unarchiver behind a wrapper is.
  ProgramRun run{Script("writer", "sh -c 'while :; do echo x >> grows; done' &\nwait"), "",
                 dir.path()};
  int asked = 0;
  run.keepRunning = [&] {
    ++asked;
    return !dir.Exists("grows") || dir.Read("grows").size() < 200;
  };
  const ProgramResult r = processes->Run(run);
  EXPECT_TRUE(r.started);
  EXPECT_TRUE(r.stopped);
  EXPECT_GT(asked, 0);
  const size_t size = dir.Read("grows").size();
  usleep(100'000);
  EXPECT_EQ(dir.Read("grows").size(), size);  // nothing writes any more
}

TEST_F(ProcessesTest, AWatchedProgramThatEndsByItselfIsNotStopped) {
  ProgramRun run{Script("quick", "exit 3"), "", dir.path()};
  run.keepRunning = [] { return true; };
  const ProgramResult r = processes->Run(run);
  EXPECT_TRUE(r.started);
  EXPECT_FALSE(r.stopped);
  EXPECT_EQ(r.exitStatus, 3);
}

}  // namespace
}  // namespace brim::platform
