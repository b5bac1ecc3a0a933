// External programs: small shell scripts stand in for archivers and drivers.
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <random>
#include <thread>

#include "platform/file_system.h"
#include "platform/process.h"
#include "support/temp_dir.h"

namespace brim::platform {
namespace {

// Each test gets its own temporary directory and host process runner; Script and Output both build
// their files inside that directory.
class ProcessesTest : public ::testing::Test {
 protected:
  // Writes a /bin/sh script and sets mode 0755 so the runner can execute it. The returned full
  // path is what a ProgramRun takes as its program.
  std::string Script(std::string_view name, std::string_view body) {
    dir.Write(name, "#!/bin/sh\n" + std::string(body) + "\n");
    chmod((dir / name).c_str(), 0755);
    return dir / name;
  }

  // Runs a program with its output into a file; gives that output.
  std::string Output(ProgramRun run, ProgramResult* result = nullptr) {
    // O_TRUNC empties the file on each call, so earlier output is never read back. O_CLOEXEC means
    // only the descriptor handed over as stdoutFd can carry output into the program.
    int out = open((dir / "out.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    run.stdoutFd = out;
    // run is a copy, so setting stdoutFd never touches the caller's ProgramRun. The result is
    // copied out only when a pointer was given.
    ProgramResult r = processes->Run(run);
    // The file is read straight after Run returns, which relies on Run waiting for the program to
    // end.
    close(out);
    if (result != nullptr) *result = r;
    return dir.Read("out.txt");
  }

  test::TempDir dir;
  std::unique_ptr<Processes> processes = MakeHostProcesses();
};

// Only spaces and tabs separate words. Quotes and shell signs stay inside the words, so "'quoted
// words'" gives the two words 'quoted and words'. Empty or blank text gives no words.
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

// Brackets around each argument show any merging or splitting. The pwned files would exist only if
// a shell had run the ;, $() or backtick parts, and * would have become a list of file names.
TEST_F(ProcessesTest, ArgumentsReachTheProgramWordForWord) {
  const std::string args = Script("args", "for a in \"$@\"; do printf '[%s]' \"$a\"; done");
  EXPECT_EQ(Output({args, "e  -y ROOT.REP ; touch pwned $(touch pwned2) `id` *", dir.path()}),
            "[e][-y][ROOT.REP][;][touch][pwned][$(touch][pwned2)][`id`][*]");
  EXPECT_FALSE(dir.Exists("pwned"));
  EXPECT_FALSE(dir.Exists("pwned2"));
}

// The program must be one path to an executable. Names with a blank or a semicolon are not
// started, and neither is the bare name true.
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
  // The fields are program, arguments, work directory, then stdin, stdout and stderr. The -1 for
  // stdout is replaced by Output.
  ProgramRun run{prog, "", dir / "work", in, -1, err};
  // in.txt has no final newline and cat adds none, so the output ends right after "from stdin".
  EXPECT_EQ(Output(run), dir / "work\nfrom stdin");
  EXPECT_EQ(dir.Read("err.txt"), "oops\n");
  close(in);
  close(err);

  // -1 everywhere: /dev/null, so the program neither waits for input nor
  // writes anywhere it should not.
  run.stdinFd = run.stderrFd = -1;
  // Only pwd's line is left: cat finds its input already ended, and "oops" goes nowhere.
  EXPECT_EQ(Output(run), dir / "work\n");
}

// One end of the socket pair serves as both the driver's stdin and its stdout, as a caller's
// connection would.
TEST_F(ProcessesTest, TheConnectionAsStandardInputAndOutput) {
  int pair[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair), 0);
  const std::string driver = Script("driver", "read line; echo \"got $line\"");
  // The line is written before Run, so the driver's read finds it at once and Run does not wait
  // for input.
  ASSERT_EQ(write(pair[1], "ZRQINIT\n", 8), 8);
  ProgramResult r = processes->Run({driver, "/p1 -s ROOT.QWK", dir.path(), pair[0], pair[0], -1});
  EXPECT_TRUE(r.started);
  char buf[64] = {};
  // buf starts zeroed and at most 63 bytes are read, so it stays NUL-terminated for EXPECT_STREQ.
  ASSERT_GT(read(pair[1], buf, sizeof buf - 1), 0);
  EXPECT_STREQ(buf, "got ZRQINIT\n");
  close(pair[0]);
  close(pair[1]);
}

// exitStatus is the program's exit code. A program ended by a signal, here kill -9 on itself,
// gives -1 while started stays true.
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

// Each case must fail before anything runs: an empty name, a missing file, a file without execute
// rights, a directory, or a missing work directory.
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
  // The file stays open in this process. Its descriptor number goes to the probe, which looks for
  // that number among its own descriptors; "closed" shows it was not passed on.
  ASSERT_EQ(fs->Create("held.dat", kModeReadWrite, f), fserr::kOk);
  const std::string probe = Script("probe", "test -e /proc/self/fd/$1 && echo open || echo closed");
  EXPECT_EQ(Output({probe, std::to_string(f.fd()), dir.path()}), "closed\n");
}

// --- the relay of a telnet connection to a driver that speaks none ------

std::string Doubled(const std::string& data) {
  // Telnet escaping doubles each 0xFF byte, so "a\xFF" becomes "a\xFF\xFF". It is used both as the
  // wire form the test sends and as the form it expects back.
  std::string out;
  for (char c : data) {
    out += c;
    if (c == '\xFF') out += c;
  }
  return out;
}

TEST_F(ProcessesTest, TelnetRelayUnescapesAndEscapes) {
  int line[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, line), 0);
  // The caller's client: option negotiations, a NOP and a subnegotiation
  // around the data 1, 0xFF, CR, NUL (binary mode keeps CR NUL).
  const std::string sent("\xFF\xFD\x01" "1\xFF\xFF\xFF\xF1\r\0\xFF\xFA\x1F\x00\x50\xFF\xF0", 17);
  // The 17 bytes are IAC DO 1, '1', IAC IAC, IAC NOP, CR NUL and IAC SB 1F 00 50 IAC SE. Only 1,
  // 0xFF, CR and NUL should reach the driver.
  ASSERT_EQ(write(line[1], sent.data(), sent.size()), static_cast<ssize_t>(sent.size()));
  // head takes exactly the four expected bytes. The driver then writes A, 0xFF, B, which should
  // reach the caller with the 0xFF doubled.
  ProgramRun run{Script("driver", "head -c 4 > got.bin; printf 'A\\377B'"), "", dir.path()};
  run.telnetFd = line[0];
  const ProgramResult r = processes->Run(run);
  EXPECT_TRUE(r.started);
  EXPECT_EQ(r.exitStatus, 0);
  EXPECT_EQ(dir.Read("got.bin"), std::string("1\xFF\r\0", 4));
  char buf[16];
  // Run has returned, so any reply is already waiting. MSG_DONTWAIT keeps the test from blocking,
  // and n <= 0 compares as an empty string.
  const ssize_t n = recv(line[1], buf, sizeof buf, MSG_DONTWAIT);
  EXPECT_EQ(std::string(buf, n > 0 ? size_t(n) : 0), "A\xFF\xFF" "B");
  close(line[0]);
  close(line[1]);
}

TEST_F(ProcessesTest, TelnetRelayCarriesMuchBinaryBothWaysAndEndsWithTheCaller) {
  int line[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, line), 0);
  // Every third byte is random and the rest are 0xFF, so the stream is mostly bytes that need
  // escaping.
  std::string data(300000, '\xFF');
  std::mt19937 random(7);
  for (size_t i = 0; i < data.size(); i += 3) data[i] = static_cast<char>(random());
  // The caller sends everything and hangs up its sending side; the driver
  // echoes until its input ends.
  std::thread sender([&] {
    const std::string wire = Doubled(data);
    size_t done = 0;
    while (done < wire.size()) {
      const ssize_t n = write(line[1], wire.data() + done, wire.size() - done);
      if (n <= 0) break;
      done += size_t(n);
    }
    // Shutting only the sending side ends cat's input, so the driver exits and Run returns with
    // the caller still able to read.
    shutdown(line[1], SHUT_WR);
  });
  std::string received;
  std::thread receiver([&] {
    char buf[8192];
    const std::string want = Doubled(data);
    while (received.size() < want.size()) {
      const ssize_t n = read(line[1], buf, sizeof buf);
      if (n <= 0) break;
      received.append(buf, size_t(n));
    }
  });
  ProgramRun run{Script("echoer", "exec cat"), "", dir.path()};
  run.telnetFd = line[0];
  const ProgramResult r = processes->Run(run);
  shutdown(line[0], SHUT_RDWR);  // a receiver still waiting gives up
  sender.join();
  receiver.join();
  EXPECT_EQ(r.exitStatus, 0);
  // EXPECT_TRUE with the two sizes avoids printing hundreds of kilobytes when the data differ.
  EXPECT_TRUE(received == Doubled(data)) << received.size() << " of " << Doubled(data).size();
  close(line[0]);
  close(line[1]);
}

TEST_F(ProcessesTest, AFileSizeLimitCutsEveryFileTheProgramAndItsChildrenWrite) {
  ProgramRun run{Script("big", "head -c 5000 /dev/zero > one\nsh -c 'head -c 5000 /dev/zero > two'\n"
                               "head -c 100 /dev/zero > small"),
                 "", dir.path()};
  // 1000 bytes caps both the script's own file and the one written by its nested sh. The 100-byte
  // file is untouched, and the run is not reported as stopped.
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
  // The callback is polled while the program runs. It returns false once grows reaches 200 bytes,
  // and asked counts the polls.
  run.keepRunning = [&] {
    ++asked;
    return !dir.Exists("grows") || dir.Read("grows").size() < 200;
  };
  const ProgramResult r = processes->Run(run);
  EXPECT_TRUE(r.started);
  EXPECT_TRUE(r.stopped);
  EXPECT_GT(asked, 0);
  const size_t size = dir.Read("grows").size();
  // The size is read again after 100 ms to show that the background loop was ended too, not only
  // the script.
  usleep(100'000);
  EXPECT_EQ(dir.Read("grows").size(), size);  // nothing writes any more
}

TEST_F(ProcessesTest, AWatchedProgramThatEndsByItselfIsNotStopped) {
  ProgramRun run{Script("quick", "exit 3"), "", dir.path()};
  // A callback that always says keep running leaves stopped false, and the program's own exit
  // status of 3 still comes through.
  run.keepRunning = [] { return true; };
  const ProgramResult r = processes->Run(run);
  EXPECT_TRUE(r.started);
  EXPECT_FALSE(r.stopped);
  EXPECT_EQ(r.exitStatus, 3);
}

}  // namespace
}  // namespace brim::platform
