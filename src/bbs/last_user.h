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

struct Door;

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
std::string LastUserFileName(const Door& door, uint16_t node);

// Reads the node's last-user file into door.lastUser.
void ReadLastUser(Door& door, uint16_t node);

std::string LastUserName(const Door& door);
std::string LastUserLocation(const Door& door);
std::string LastUserAlias(const Door& door);
uint16_t LastUserLastReadSlot(const Door& door);
uint32_t LastUserKeyWord(const Door& door);
// Whether the caller holds a key letter; anything outside the alphabet
// (lower case letters too) is a key nobody holds.
bool LastUserHoldsKey(const Door& door, char key);

}  // namespace brim
