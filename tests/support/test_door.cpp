/*
 * SocketPair holds a connected Unix stream pair: the door uses one end, and the test sends and
 * receives through fds_[1]. TestDoor starts the door in local mode, and ConnectCaller switches it
 * onto the socket.
 */
#include "support/test_door.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>

namespace brim::test {

SocketPair::SocketPair() {
  if (socketpair(AF_UNIX, SOCK_STREAM, 0, fds_) != 0) throw std::runtime_error("socketpair");
}

SocketPair::~SocketPair() {
  for (int fd : fds_)
    if (fd >= 0) close(fd);
}

void SocketPair::Send(std::string_view bytes) const {
  size_t done = 0;
  while (done < bytes.size()) {
    // Loops because write may take fewer bytes than asked; a zero or failed write throws.
    ssize_t n = write(fds_[1], bytes.data() + done, bytes.size() - done);
    if (n <= 0) throw std::runtime_error("socket write");
    done += static_cast<size_t>(n);
  }
}

std::string SocketPair::Receive(int waitMs) const {
  std::string out;
  char buf[4096];
  while (true) {
    pollfd p{fds_[1], POLLIN, 0};
    // Stops once nothing arrives within waitMs, so a single call gathers a whole burst; with
    // waitMs 0 it returns only what is already buffered.
    if (poll(&p, 1, waitMs) <= 0) break;
    ssize_t n = read(fds_[1], buf, sizeof buf);
    if (n <= 0) break;
    out.append(buf, static_cast<size_t>(n));
  }
  return out;
}

void SocketPair::CloseCaller() {
  if (fds_[1] >= 0) close(fds_[1]);
  // Marking the end -1 keeps the destructor from closing it a second time.
  fds_[1] = -1;
}

TestDoor::TestDoor(std::vector<std::string> args, std::string pathVariable)
    : sample::HostDoor(dir.path(), std::move(args), std::move(pathVariable)) {
  door.caller.localMode = true;
}

SocketPair& TestDoor::ConnectCaller() {
  caller = std::make_unique<SocketPair>();
  int fd = caller->doorFd();
  // Every later port open, whatever its argument, gets a new port on the same descriptor, so the
  // door stays on this caller.
  services.openPort = [fd](uint32_t) { return platform::MakeFdPort(fd); };
  door.term.port = platform::MakeFdPort(fd);
  door.caller.localMode = false;
  return *caller;
}

}  // namespace brim::test
