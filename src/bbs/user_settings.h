// UserSettings: the caller's 500-byte record of brimuser.dat, the door's
// own file of per-caller choices in the start directory, one record per
// caller in the order callers were added, no header.
//
// The record is found (or made) once at start-up, changed only in memory
// (configuration and area menus) and written back once at the orderly end
// of a session. A record belongs to a caller when its name or its alias
// equals the caller's, letter case aside.
//
// What a caller may rely on: an existing brimuser.dat is never emptied or
// created anew; only whole records are read; a save writes only over the
// record the settings were loaded from, or appends.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "platform/file_system.h"

namespace brim {

struct DoorConfig;
struct StoreEnv;
class DebugTrace;

struct UserSettings {
  std::string name;   // at most 40: the caller's real name
  std::string alias;  // at most 40: the caller's name as the BBS gives it
  int16_t level = 0;  // security level when the record was made
  int32_t lastDate = 0;  // when the record was made, Unix seconds
  std::array<int16_t, 200> areas{};  // slot 1 is areas[0]; 0 = free
  int32_t archiver = 0;  // 0 Zip, 2 Lha, 3 Rar, 4 Arj
  bool qwkPackets = false;  // the packet format: QWK, else Blue Wave
  int32_t protocol = 0;  // 0 Zmodem, 1 Xmodem, 2 Ymodem
  bool includeWelcome = false, includeLatest = false;
  bool includeLogoff = false, includeNewFiles = false;
};

// Offsets of the record.
namespace userfile {
inline constexpr size_t kRecordSize = 500;
inline constexpr size_t kName = 0, kAlias = 41, kNameWidth = 40;
inline constexpr size_t kLevel = 82, kLastDate = 84, kAreas = 88, kAreaSlots = 200;
inline constexpr size_t kArchiver = 488, kProtocol = 492;
// The packet format lives in the second byte of the archiver field: the
// archiver values fit in its low byte, which is all the door reads of it,
// so the record keeps its size and older records read as Blue Wave.
inline constexpr size_t kPacketFormat = 489;
inline constexpr uint8_t kQwkFormat = 1;
inline constexpr size_t kWelcome = 496, kLatest = 497, kLogoff = 498, kNewFiles = 499;
inline constexpr char kFileName[] = "brimuser.dat";
}  // namespace userfile

using UserRecord = std::array<uint8_t, userfile::kRecordSize>;

UserRecord EncodeUserSettings(const UserSettings& user);
// A length byte above 40 counts as 40.
UserSettings DecodeUserSettings(std::span<const uint8_t, userfile::kRecordSize> record);
// Name or alias equal, letter case aside.
bool SameCaller(const UserSettings& a, const UserSettings& b);

// The open modes the configuration gives for brimuser.dat.
struct UserFileModes {
  platform::OpenMode read;    // looking for the caller's record
  platform::OpenMode create;  // making the file for the first caller
};
// ReadMode and WriteMode of the configuration.
UserFileModes UserFileModesOf(const DoorConfig& config);

// The record brimuser.dat holds no record of, or could not be read.
inline constexpr int32_t kNoUserRecord = -1;

// Finds the caller's record in brimuser.dat in the current directory (the
// start directory) and replaces `user` with it whole; a new caller's
// record (`user` as StartUp prepared it) is appended, and the first
// caller of all creates the file with area 1 as the default area. Gives
// the index of the record the settings now stand in (counted from 0), or
// kNoUserRecord when the file could not be read or written.
[[nodiscard]] int32_t LoadUserSettings(StoreEnv& files, DebugTrace& trace, UserFileModes modes,
                                       UserSettings& user);
// Writes the record back where it was loaded from (`loadedFrom`, as
// LoadUserSettings gave it), or appends when it is no longer there.
// Nothing is written when the file cannot be opened or the record was
// never loaded.
void SaveUserSettings(StoreEnv& files, DebugTrace& trace, const UserSettings& user,
                      int32_t loadedFrom);

}  // namespace brim
