// A whole door session on the sample BBS, run in the test's thread: the
// sysop's keys come from the memory console, a remote caller's from a
// socket pair that the test fills before the run.
#pragma once

#include <poll.h>
#include <unistd.h>

#include <atomic>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/program_exit.h"
#include "sample_bbs/sample_bbs.h"
#include "session/door_context.h"
#include "session/session_flow.h"
#include "support/test_door.h"

namespace brim::test {

inline const std::vector<std::string> kLocalSysop = {"/L", "/S100", "/ZSYSOP"};
// The drop file in the start directory.
inline const std::vector<std::string> kRemoteCaller = {"-P."};

// A DORINFO1.DEF for a remote caller on standard input (port handle 0).
inline std::string RemoteDropFile() {
  const char* lines[] = {"SAMPLE BBS", "SYS", "OP", "COM1", "38400 BAUD,N,8,1", "0",
                         "JANE", "CALLER", "SPRINGFIELD", "1", "30", "45"};
  std::string text;
  for (const char* l : lines) text += std::string(l) + "\r\n";
  return text;
}

// Reads what a caller receives while the door runs in the test's thread
// (a full socket would stop the door), until Stop. Given a prompt, it types
// `keys` once the prompt has arrived: keys for after a file transfer must
// come then, since what arrives as the transfer ends is dropped.
class CallerReader {
 public:
  explicit CallerReader(const SocketPair& caller, std::string prompt = "", std::string keys = "")
      : prompt_(std::move(prompt)),
        keys_(std::move(keys)),
        thread_([this, fd = caller.callerFd()] { Drain(fd); }) {}
  ~CallerReader() { Stop(); }
  // Everything received, once the door has finished.
  const std::string& Stop() {
    done_ = true;
    if (thread_.joinable()) thread_.join();
    return received_;
  }

 private:
  void Drain(int fd) {
    char buf[4096];
    for (;;) {
      pollfd p{fd, POLLIN, 0};
      const bool stop = done_;  // read once more after the door has ended
      if (poll(&p, 1, 20) > 0) {
        const ssize_t n = read(fd, buf, sizeof buf);
        if (n <= 0) return;
        received_.append(buf, static_cast<size_t>(n));
        if (!prompt_.empty() && received_.find(prompt_) != std::string::npos) {
          if (write(fd, keys_.data(), keys_.size()) != static_cast<ssize_t>(keys_.size())) return;
          prompt_.clear();
        }
      } else if (stop) {
        return;
      }
    }
  }

  std::atomic<bool> done_{false};
  std::string prompt_, keys_;
  std::string received_;
  std::thread thread_;
};

struct SampleSession {
  explicit SampleSession(std::vector<std::string> args = kLocalSysop) : t(std::move(args)) {
    sample::WriteSampleBbs(sample::DefaultSample(t.dir.path()));
  }
  // More lines for [general] of ini.os2 (later lines of a section count too).
  void AddIni(const std::string& lines) {
    std::ofstream(t.dir / "ini.os2", std::ios::app) << "[general]\n" << lines;
  }
  // A remote call (the session made with kRemoteCaller): DORINFO1.DEF in
  // the start directory, the caller on a socket pair.
  SocketPair& Remote() {
    t.dir.Write("DORINFO1.DEF", RemoteDropFile());
    return t.ConnectCaller();
  }
  // Runs the session; the exit code, or -1 when DoorMain returned. What a
  // remote caller receives meanwhile is read as it comes (a full socket
  // would stop the door) and kept in `received`.
  int Run() {
    std::unique_ptr<CallerReader> reader;
    if (t.caller) reader = std::make_unique<CallerReader>(*t.caller);
    int code = -1;
    try {
      DoorMain(t.door);
    } catch (const ProgramExit& e) {
      code = e.code;
    }
    if (reader) received = reader->Stop();
    return code;
  }
  std::string Row(int row) const { return t.door.term.screen.RowText(row); }

  TestDoor t;
  std::string received;
};

inline size_t Count(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

}  // namespace brim::test
