// What the door knows of each transfer protocol, in one table: the number a
// caller's settings store, the picker's letter and texts, the name the
// screens show and the configuration keys of the driver's arguments.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace brim {

struct DoorConfig;

namespace protocol {
inline constexpr int32_t kZmodem = 0, kXmodem = 1, kYmodem = 2;
}

struct Protocol {
  int32_t choice;          // as stored in the caller's settings
  char key;                // the picker's letter
  const char* label;       // the picker's row, e.g. "[Z]  ZModem "
  const char* name;        // e.g. "Zmodem": the receive screen, "not available"
  const char* statusName;  // e.g. "ZModem", on the main menu
  std::string DoorConfig::*send;     // the driver's arguments for sending
  std::string DoorConfig::*receive;  // and for receiving
};

// Every protocol, in the order the picker offers them.
std::span<const Protocol> Protocols();

// The protocol of a stored choice; null for a number that names none.
const Protocol* FindProtocol(int32_t choice);
// As FindProtocol, with Zmodem for a number that names none.
const Protocol& ProtocolOrZmodem(int32_t choice);

}  // namespace brim
