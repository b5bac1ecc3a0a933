// Running external programs (archivers, the transfer driver) without a
// shell: the argument text is split on blanks, so nothing in a name or a
// configuration value can run a command. The program is run from its host
// path as given (FindProgramFile finds it); it gets the default signal
// handling and none of the door's open files, only the three streams.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace brim::platform {

struct ProgramRun {
  std::string program;    // host path of the program
  std::string arguments;  // argument text; split on blanks and tabs, empty words dropped
  std::string workDir;    // host path the program runs in
  // Descriptors for the program's standard streams; -1 means /dev/null.
  int stdinFd = -1;
  int stdoutFd = -1;
  int stderrFd = -1;
  // A telnet connection to relay (telnet_relay.h): when set, the program's
  // standard input and output are a socket pair the door relays to it, and
  // stdinFd and stdoutFd are not used.
  int telnetFd = -1;
  // For programs that write what outside input tells them to (unarchivers):
  // no file the program or anything it starts writes may grow beyond this
  // many bytes, and none dumps core (0: no limit).
  uint64_t fileSizeLimit = 0;
  // When set, asked about every 25 ms while the program runs; once it gives
  // false, the program and every process it started are killed. Such a
  // program runs in a process group of its own, so that none of them is
  // left behind.
  std::function<bool()> keepRunning{};
};

struct ProgramResult {
  bool started = false;  // the program could be run at all (found, executable, workDir entered)
  int exitStatus = -1;   // its exit status; -1 when killed by a signal
  bool stopped = false;  // killed because keepRunning gave false
};

class Processes {
 public:
  virtual ~Processes() = default;
  // Runs the program and waits for it to end; the door does nothing meanwhile.
  virtual ProgramResult Run(const ProgramRun& run) = 0;
};

std::unique_ptr<Processes> MakeHostProcesses();

// The argument words of an argument text.
std::vector<std::string> SplitArguments(const std::string& text);

}  // namespace brim::platform
