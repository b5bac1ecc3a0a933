// A whole door session on the sample BBS, run in the test's thread: the
// sysop's keys come from the memory console, a remote caller's from a
// socket pair that the test fills before the run.
#pragma once

#include <poll.h>
#include <unistd.h>

#include <atomic>
#include <fstream>
#include <string>
#include <thread>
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
    std::atomic<bool> done{false};
    std::thread reader;
    if (t.caller) reader = std::thread([&] { Drain(done); });
    int code = -1;
    try {
      DoorMain(t.door);
    } catch (const ProgramExit& e) {
      code = e.code;
    }
    done = true;
    if (reader.joinable()) reader.join();
    return code;
  }
  std::string Row(int row) const { return t.door.screen.RowText(row); }

  TestDoor t;
  std::string received;

 private:
  void Drain(const std::atomic<bool>& done) {
    char buf[4096];
    for (;;) {
      pollfd p{t.caller->callerFd(), POLLIN, 0};
      const bool stop = done;  // read once more after the door has ended
      if (poll(&p, 1, 20) > 0) {
        const ssize_t n = read(t.caller->callerFd(), buf, sizeof buf);
        if (n <= 0) return;
        received.append(buf, static_cast<size_t>(n));
      } else if (stop) {
        return;
      }
    }
  }
};

inline size_t Count(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

}  // namespace brim::test
