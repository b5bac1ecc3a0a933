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
  // The connection speaks telnet: a program handed fd() needs a relay.
  virtual bool telnet() const { return false; }
};

// A port over an inherited descriptor; the door never closes it.
std::unique_ptr<Port> MakeFdPort(int fd);
// Telnet framing over `line`: 0xFF goes out doubled, telnet commands and
// the NUL or LF after a CR never come in as bytes.
std::unique_ptr<Port> MakeTelnetPort(std::unique_ptr<Port> line);
// Code page 437 text as UTF-8 to `line`, for callers on UTF-8 terminals:
// bytes 128-255 become their glyphs; ASCII and control bytes are unchanged.
// Input is not translated.
std::unique_ptr<Port> MakeUtf8Port(std::unique_ptr<Port> line);

}  // namespace brim::platform
