// Programs run with fork and execv, never through a shell. A close-on-exec
// pipe tells the parent whether the exec happened: it closes silently on
// success and carries errno when the child could not start the program.
#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include "platform/process.h"
#include "platform/telnet_relay.h"

namespace brim::platform {
namespace {

constexpr long kWatchIntervalNs = 25'000'000;

// In the child, between fork and exec: only async-signal-safe calls.
[[noreturn]] void Fail(int reportFd) {
  int err = errno;
  (void)!write(reportFd, &err, sizeof err);
  _exit(127);
}

[[noreturn]] void StartChild(const ProgramRun& run, char* const* argv, int reportFd) {
  // The door ignores SIGPIPE; the program gets the defaults.
  struct sigaction dfl {};
  dfl.sa_handler = SIG_DFL;
  sigaction(SIGPIPE, &dfl, nullptr);
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
  if (run.keepRunning) setpgid(0, 0);
  if (run.fileSizeLimit > 0) {
    const struct rlimit size {run.fileSizeLimit, run.fileSizeLimit};
    const struct rlimit noCore {0, 0};
    if (setrlimit(RLIMIT_FSIZE, &size) != 0 || setrlimit(RLIMIT_CORE, &noCore) != 0)
      Fail(reportFd);
  }

  // Copies above the standard numbers first, so that one stream given as
  // another's descriptor (the port as input and output) is not overwritten.
  const int wanted[3] = {run.stdinFd, run.stdoutFd, run.stderrFd};
  int source[3];
  for (int i = 0; i < 3; ++i) {
    source[i] = wanted[i] >= 0 ? fcntl(wanted[i], F_DUPFD_CLOEXEC, 10)
                               : open("/dev/null", O_RDWR | O_CLOEXEC);
    if (source[i] < 0) Fail(reportFd);
  }
  for (int i = 0; i < 3; ++i)
    if (dup2(source[i], i) < 0) Fail(reportFd);
  if (!run.workDir.empty() && chdir(run.workDir.c_str()) != 0) Fail(reportFd);
  execv(run.program.c_str(), argv);
  Fail(reportFd);
}

void CloseBoth(int fds[2]) {
  for (int i = 0; i < 2; ++i)
    if (fds[i] >= 0) close(fds[i]);
}

// Until the program ends, or keepRunning says to stop it. Either way the
// rest of its process group is killed while the ended program is still
// unreaped, so that the group's number cannot have been handed on. True
// when keepRunning stopped it.
bool Watch(pid_t pid, const std::function<bool()>& keepRunning) {
  const struct timespec pause {0, kWatchIntervalNs};
  bool stopped = false;
  while (!stopped) {
    siginfo_t info{};
    if (waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) != 0) {
      if (errno == EINTR) continue;
      break;
    }
    if (info.si_pid == pid) break;
    if (!keepRunning()) stopped = true;
    else nanosleep(&pause, nullptr);
  }
  kill(-pid, SIGKILL);
  return stopped;
}

class HostProcesses : public Processes {
 public:
  ProgramResult Run(const ProgramRun& run) override {
    ProgramResult result;
    if (run.program.empty()) return result;
    std::vector<std::string> words = SplitArguments(run.arguments);
    words.insert(words.begin(), run.program);
    std::vector<char*> argv;
    for (auto& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);

    // The program's end of the relay, when there is one.
    int relay[2] = {-1, -1};
    ProgramRun child = run;
    if (run.telnetFd >= 0) {
      if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, relay) != 0) return result;
      child.stdinFd = child.stdoutFd = relay[1];
    }
    int report[2];
    if (pipe2(report, O_CLOEXEC) != 0) {
      CloseBoth(relay);
      return result;
    }
    pid_t pid = fork();
    if (pid < 0) {
      CloseBoth(report);
      CloseBoth(relay);
      return result;
    }
    if (pid == 0) {
      close(report[0]);
      StartChild(child, argv.data(), report[1]);
    }
    close(report[1]);
    if (relay[1] >= 0) close(relay[1]);
    // Also here, so that the group exists before the first kill.
    if (run.keepRunning) setpgid(pid, pid);
    int childErr = 0;
    ssize_t n;
    while ((n = read(report[0], &childErr, sizeof childErr)) < 0 && errno == EINTR) {
    }
    close(report[0]);

    if (run.keepRunning && n <= 0) result.stopped = Watch(pid, run.keepRunning);
    int status = 0;
    pid_t waited = pid;
    if (relay[0] >= 0 && n == 0) {
      status = RelayTelnetUntilExit(run.telnetFd, relay[0], pid);
    } else {
      while ((waited = waitpid(pid, &status, 0)) < 0 && errno == EINTR) {
      }
    }
    if (relay[0] >= 0) close(relay[0]);
    if (n > 0) return result;  // the program never ran
    result.started = true;
    if (waited == pid && WIFEXITED(status)) result.exitStatus = WEXITSTATUS(status);
    return result;
  }
};

}  // namespace

std::vector<std::string> SplitArguments(const std::string& text) {
  std::vector<std::string> words;
  size_t pos = 0;
  while (pos < text.size()) {
    size_t start = text.find_first_not_of(" \t", pos);
    if (start == std::string::npos) break;
    size_t end = text.find_first_of(" \t", start);
    if (end == std::string::npos) end = text.size();
    words.push_back(text.substr(start, end - start));
    pos = end;
  }
  return words;
}

std::unique_ptr<Processes> MakeHostProcesses() { return std::make_unique<HostProcesses>(); }

}  // namespace brim::platform
