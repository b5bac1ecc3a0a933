// The caller's connection over an inherited descriptor.
//
// Carrier: a serial device reports DCD; a socket, pipe or pseudo-terminal has
// a carrier until the other side closes, and never again after that. Output
// is collected and written in one go at Flush (the door flushes before every
// wait), so the caller sees the same bytes in the same order as with one
// write per byte.
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <string>

#include "platform/port.h"

namespace brim::platform {
namespace {

constexpr size_t kBufferLimit = 4096;
constexpr int kWriteAttempts = 10;
constexpr int kWriteWaitMs = 1000;

class FdPort : public Port {
 public:
  explicit FdPort(int fd) : fd_(fd) {
    int type = 0;
    socklen_t len = sizeof type;
    socket_ = getsockopt(fd, SOL_SOCKET, SO_TYPE, &type, &len) == 0;
    int bits = 0;
    serial_ = !socket_ && ioctl(fd, TIOCMGET, &bits) == 0;
    // A pseudo-terminal left in line mode would hold keys back until Enter
    // and echo them itself; the door needs every key as it comes.
    if (!serial_ && isatty(fd) && tcgetattr(fd, &saved_) == 0) {
      termios raw = saved_;
      raw.c_iflag &= ~(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON);
      raw.c_oflag &= ~OPOST;
      raw.c_lflag &= ~(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
      raw.c_cc[VMIN] = 1;
      raw.c_cc[VTIME] = 0;
      restore_ = tcsetattr(fd, TCSANOW, &raw) == 0;
    }
  }

  ~FdPort() override {
    Flush();
    if (restore_) tcsetattr(fd_, TCSANOW, &saved_);
  }

  bool WriteByte(uint8_t b) override {
    if (closed_) return false;
    if (out_.size() >= kBufferLimit) Flush();
    if (closed_ || out_.size() >= kBufferLimit) return false;
    out_ += static_cast<char>(b);
    return true;
  }

  void Flush() override {
    size_t done = 0;
    int waits = 0;
    while (done < out_.size() && !closed_) {
      const ssize_t n = socket_ ? send(fd_, out_.data() + done, out_.size() - done, MSG_NOSIGNAL)
                                : write(fd_, out_.data() + done, out_.size() - done);
      if (n > 0) {
        done += static_cast<size_t>(n);
        continue;
      }
      if (n < 0 && errno == EINTR) continue;
      if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) && ++waits < kWriteAttempts) {
        pollfd p{fd_, POLLOUT, 0};
        poll(&p, 1, kWriteWaitMs);
        continue;
      }
      if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;  // the line is stuck
      closed_ = true;  // EPIPE, ECONNRESET, EIO: the other side has gone
    }
    out_.clear();
  }

  bool ByteWaiting() override {
    if (pending_) return true;
    if (closed_) return false;
    pollfd p{fd_, POLLIN | POLLRDHUP, 0};
    if (poll(&p, 1, 0) <= 0 || !(p.revents & (POLLIN | POLLHUP | POLLERR))) return false;
    // Read ahead one byte: the end of the input also polls as readable.
    uint8_t b = 0;
    const ssize_t n = read(fd_, &b, 1);
    if (n == 1) {
      pending_ = true;
      next_ = b;
      return true;
    }
    if (n == 0 || (errno != EINTR && errno != EAGAIN && errno != EWOULDBLOCK)) closed_ = true;
    return false;
  }

  bool ReadByte(uint8_t& b) override {
    if (!ByteWaiting()) return false;
    pending_ = false;
    b = next_;
    return true;
  }

  bool Carrier() override {
    if (serial_) {
      int bits = 0;
      return ioctl(fd_, TIOCMGET, &bits) == 0 && (bits & TIOCM_CAR) != 0;
    }
    if (closed_) return false;
    pollfd p{fd_, POLLIN | POLLRDHUP, 0};
    if (poll(&p, 1, 0) > 0 && (p.revents & (POLLHUP | POLLRDHUP | POLLERR | POLLNVAL)))
      closed_ = true;
    return !closed_;
  }

  bool DropDtr() override {
    Flush();
    if (socket_) {
      const bool down = shutdown(fd_, SHUT_RDWR) == 0;
      closed_ = true;
      return down;
    }
    int dtr = TIOCM_DTR;
    if (ioctl(fd_, TIOCMBIC, &dtr) != 0) return false;
    int bits = 0;
    return ioctl(fd_, TIOCMGET, &bits) == 0 && (bits & TIOCM_DTR) == 0;
  }

  int fd() const override { return fd_; }

 private:
  int fd_;
  bool socket_ = false, serial_ = false;
  bool closed_ = false;
  bool pending_ = false;
  uint8_t next_ = 0;
  termios saved_{};
  bool restore_ = false;
  std::string out_;
};

}  // namespace

std::unique_ptr<Port> MakeFdPort(int fd) {
  if (fd < 0 || fcntl(fd, F_GETFD) < 0) return nullptr;
  // A write to a caller who has gone must never end the door.
  std::signal(SIGPIPE, SIG_IGN);
  return std::make_unique<FdPort>(fd);
}

}  // namespace brim::platform
