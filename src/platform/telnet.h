// Telnet framing of the caller's connection when the BBS hands the door a
// telnet socket: a 0xFF data byte travels as IAC IAC, and telnet commands
// (IAC followed by a command, an option negotiation or a subnegotiation)
// are not data. The door never negotiates: the BBS has done that before
// the door starts, so the commands that still arrive are dropped.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace brim::platform {

inline constexpr uint8_t kIac = 0xFF;

// Appends `data` to `out` with every 0xFF doubled.
void TelnetEscape(std::string_view data, std::string& out);

// Turns the bytes from a telnet peer back into data, one byte at a time.
class TelnetDecoder {
 public:
  // With `enterKeys`, CR NUL and CR LF give a lone CR (the Enter key of a
  // client that is not in binary mode); a file transfer keeps every byte.
  explicit TelnetDecoder(bool enterKeys) : enterKeys_(enterKeys) {}
  // True when `in` completes a data byte, which is then in `out`.
  bool Feed(uint8_t in, uint8_t& out);

 private:
  enum class State { Data, Command, Option, Sub, SubCommand };
  bool enterKeys_;
  State state_ = State::Data;
  bool afterCr_ = false;
};

}  // namespace brim::platform
