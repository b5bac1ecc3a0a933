#include "platform/telnet.h"

namespace brim::platform {
namespace {

constexpr uint8_t kSb = 250;  // start of a subnegotiation
constexpr uint8_t kWill = 251, kDont = 254;

}  // namespace

void TelnetEscape(std::string_view data, std::string& out) {
  for (char c : data) {
    out += c;
    if (static_cast<uint8_t>(c) == kIac) out += c;
  }
}

bool TelnetDecoder::Feed(uint8_t in, uint8_t& out) {
  switch (state_) {
    case State::Data:
      if (in == kIac) {
        state_ = State::Command;
        return false;
      }
      if (afterCr_) {
        afterCr_ = false;
        if (in == 0 || in == '\n') return false;
      }
      afterCr_ = enterKeys_ && in == '\r';
      out = in;
      return true;
    case State::Command:
      if (in == kIac) {  // an escaped data byte
        state_ = State::Data;
        afterCr_ = false;
        out = in;
        return true;
      }
      if (in >= kWill && in <= kDont)
        state_ = State::Option;
      else
        state_ = in == kSb ? State::Sub : State::Data;  // NOP, GA, AYT, ... carry nothing
      return false;
    case State::Option:  // the option's code
      state_ = State::Data;
      return false;
    case State::Sub:
      if (in == kIac) state_ = State::SubCommand;
      return false;
    case State::SubCommand:
      // IAC IAC is a 0xFF inside the subnegotiation; IAC SE (or anything
      // malformed) ends it.
      state_ = in == kIac ? State::Sub : State::Data;
      return false;
  }
  return false;
}

}  // namespace brim::platform
