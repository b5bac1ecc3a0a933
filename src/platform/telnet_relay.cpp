#include "platform/telnet_relay.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "platform/telnet.h"

namespace brim::platform {
namespace {

constexpr size_t kChunk = 8192;
constexpr size_t kHighWater = 64 * 1024;  // stop reading a side whose bytes cannot leave
constexpr int kPollMs = 50;
constexpr int kQuietPolls = 100;  // after the program's end: give up once nothing moved for 5 s

// Non-blocking reads and writes on either descriptor, sockets or not; a
// write to a peer that is gone never raises SIGPIPE.
ssize_t ReadSome(int fd, char* buf, size_t n) {
  ssize_t got = recv(fd, buf, n, MSG_DONTWAIT);
  if (got < 0 && errno == ENOTSOCK) got = read(fd, buf, n);
  return got;
}

ssize_t WriteSome(int fd, const std::string& data) {
  ssize_t put = send(fd, data.data(), data.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
  if (put < 0 && errno == ENOTSOCK) put = write(fd, data.data(), data.size());
  return put;
}

bool Retry(ssize_t n) { return n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR); }

struct Side {
  explicit Side(int f) : fd(f) {}
  int fd;
  bool open = true;      // still readable
  std::string out;       // waiting to be written to this side
  bool broken = false;   // writing to it failed for good
};

// Moves what `from` has into `to`'s queue, through `convert`; true when
// anything moved.
template <typename Convert>
bool Pull(Side& from, Side& to, Convert convert) {
  char buf[kChunk];
  bool moved = false;
  while (from.open && to.out.size() < kHighWater) {
    const ssize_t n = ReadSome(from.fd, buf, sizeof buf);
    if (n <= 0) {
      if (!Retry(n)) from.open = false;
      break;
    }
    convert(std::string_view(buf, static_cast<size_t>(n)), to.out);
    moved = true;
  }
  return moved;
}

bool Push(Side& to) {
  bool moved = false;
  while (!to.out.empty() && !to.broken) {
    const ssize_t n = WriteSome(to.fd, to.out);
    if (n <= 0) {
      if (!Retry(n)) {
        to.broken = true;
        to.out.clear();
      }
      break;
    }
    to.out.erase(0, static_cast<size_t>(n));
    moved = true;
  }
  return moved;
}

}  // namespace

int RelayTelnetUntilExit(int telnetFd, int programFd, pid_t pid) {
  Side caller(telnetFd), program(programFd);
  TelnetDecoder decoder(false);
  const auto fromCaller = [&](std::string_view in, std::string& out) {
    uint8_t b = 0;
    for (char c : in)
      if (decoder.Feed(static_cast<uint8_t>(c), b)) out += static_cast<char>(b);
  };
  const auto toCaller = [](std::string_view in, std::string& out) { TelnetEscape(in, out); };

  int status = 0;
  bool ended = false;
  bool programToldEnd = false;
  int quietPolls = 0;
  // After the program's end, what it wrote still goes to the caller.
  const auto owed = [&] { return !caller.broken && (!caller.out.empty() || program.open); };
  while (!ended || (owed() && quietPolls < kQuietPolls)) {
    pollfd p[2] = {{caller.fd, 0, 0}, {program.fd, 0, 0}};
    if (!ended && caller.open && program.out.size() < kHighWater) p[0].events |= POLLIN;
    if (!caller.out.empty() && !caller.broken) p[0].events |= POLLOUT;
    if (program.open && caller.out.size() < kHighWater) p[1].events |= POLLIN;
    if (!program.out.empty() && !program.broken) p[1].events |= POLLOUT;
    for (pollfd& one : p)
      if (one.events == 0) one.fd = -1;  // a hung-up side must not wake the loop at once
    poll(p, 2, kPollMs);
    bool moved = false;
    if (p[1].revents & (POLLIN | POLLHUP | POLLERR)) moved |= Pull(program, caller, toCaller);
    if (p[0].revents & (POLLIN | POLLHUP | POLLERR)) moved |= Pull(caller, program, fromCaller);
    moved |= Push(caller);
    moved |= Push(program);
    quietPolls = moved ? 0 : quietPolls + 1;
    // A caller who has gone leaves the program at the end of its input.
    if (!caller.open && program.out.empty() && !programToldEnd) {
      shutdown(program.fd, SHUT_WR);
      programToldEnd = true;
    }
    if (!ended) {
      const pid_t waited = waitpid(pid, &status, WNOHANG);
      if (waited < 0 && errno != EINTR) status = -1;  // not ours to wait for: never exited well
      ended = waited == pid || (waited < 0 && errno != EINTR);
      if (ended) quietPolls = 0;
    }
  }
  return status;
}

}  // namespace brim::platform
