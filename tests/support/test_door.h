// A door context on test services: a HostDoor (the host file system, a
// fake clock, the memory console, a fixed environment) rooted in a
// temporary directory, its start directory, in a local session. A caller's
// connection, when a test wants one, is a real socket pair: the door holds
// one end, the test the other.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "sample_bbs/host_door.h"
#include "support/temp_dir.h"

namespace brim::test {

class SocketPair {
 public:
  SocketPair();
  ~SocketPair();
  int doorFd() const { return fds_[0]; }
  int callerFd() const { return fds_[1]; }
  // The caller's side.
  void Send(std::string_view bytes) const;
  // Everything that arrived within `waitMs` of quiet.
  std::string Receive(int waitMs = 50) const;
  void CloseCaller();

 private:
  int fds_[2] = {-1, -1};
};

// Holds a test door's directory, so that it exists before the door's file
// system is rooted in it and is removed after the door is gone.
struct TestDirectory {
  TempDir dir;
};

struct TestDoor : TestDirectory, sample::HostDoor {
  explicit TestDoor(std::vector<std::string> args = {}, std::string pathVariable = "/usr/bin:/bin");

  // Gives the door the door's end of a new socket pair as its port, for
  // every port handle, and leaves local mode.
  SocketPair& ConnectCaller();

  std::unique_ptr<SocketPair> caller;
};

}  // namespace brim::test
