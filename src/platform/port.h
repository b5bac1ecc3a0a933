// The caller's connection: a file descriptor the BBS leaves open for the
// door (a serial device, a pseudo-terminal, a socket or a pipe). One byte
// at a time, polled, with carrier detection. Writing to a closed peer never
// kills the door.
#pragma once

#include <cstdint>
#include <memory>

namespace brim::platform {

class Port {
 public:
  virtual ~Port() = default;
  // One attempt to write one byte; false when it was not taken.
  virtual bool WriteByte(uint8_t b) = 0;
  // Sends what is buffered; called before every wait, sleep, external
  // program and the end of the program.
  virtual void Flush() = 0;
  // A received byte waits (zero-timeout poll).
  virtual bool ByteWaiting() = 0;
  // Reads one byte; false when none could be read.
  virtual bool ReadByte(uint8_t& b) = 0;
  // DCD on a serial device; elsewhere true until the other side has closed.
  virtual bool Carrier() = 0;
  // Clears DTR on a terminal device; shuts a socket down. True when dropped.
  virtual bool DropDtr() = 0;
  virtual int fd() const = 0;
};

// A port over an inherited descriptor; the door never closes it.
std::unique_ptr<Port> MakeFdPort(int fd);

}  // namespace brim::platform
