// The node's last-user record: the BBS's copy of the current caller's user
// record, read once at start-up and kept for the life of the process. It
// gives the caller's name, location and alias as the BBS keeps them, the
// caller's key word and the lastread slot (the user index under which
// every message base keeps this caller's lastread pointer).
//
// A file shorter than the record leaves the missing bytes zero. A file that
// cannot be opened ends the door (fatal error-log entry, level 255).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace brim {

struct Terminal;
struct DoorConfig;

namespace lastuser {
inline constexpr size_t kRecordSize = 460;
inline constexpr size_t kName = 0, kLocation = 36, kAlias = 72, kTextWidth = 36;
inline constexpr size_t kLastReadSlot = 108;
inline constexpr size_t kKeyWord = 196;
// Key letters by bit: bit n of the key word is the letter at position n + 1.
inline constexpr char kKeyAlphabet[] = "12345678ABCDEFGHIJKLMNOPQRSTUVWX";
}  // namespace lastuser

struct LastUserRecord {
  std::array<uint8_t, lastuser::kRecordSize> bytes{};
};

// The file name for a node: LastUserPath + "\lastus" + node (two digits at
// least) + ".bbs".
std::string LastUserFileName(const std::string& lastUserPath, uint16_t node);

// Reads the node's last-user file into `record`; a file that cannot be
// opened ends the door (fatal error-log entry, level 255).
void ReadLastUser(Terminal& term, const DoorConfig& config, uint16_t node,
                  LastUserRecord& record);

std::string LastUserName(const LastUserRecord& record);
std::string LastUserLocation(const LastUserRecord& record);
std::string LastUserAlias(const LastUserRecord& record);
uint16_t LastUserLastReadSlot(const LastUserRecord& record);
uint32_t LastUserKeyWord(const LastUserRecord& record);
// Whether the caller holds a key letter; anything outside the alphabet
// (lower case letters too) is a key nobody holds.
bool LastUserHoldsKey(const LastUserRecord& record, char key);

}  // namespace brim
