// UserSettings: the caller's 500-byte record of brimuser.dat, and the
// configuration menu.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace brim {

struct Door;

struct UserSettings {
  std::string name;   // at most 40
  std::string alias;  // at most 40
  int16_t level = 0;
  int32_t lastDate = 0;
  std::array<int16_t, 200> areas{};  // slot 1 is areas[0]; 0 = free
  int32_t archiver = 0;  // 0 Zip, 2 Lha, 3 Rar, 4 Arj
  int32_t protocol = 0;  // 0 Zmodem, 1 Xmodem, 2 Ymodem
  bool includeWelcome = false, includeLatest = false;
  bool includeLogoff = false, includeNewFiles = false;
};

}  // namespace brim
