// The node's last-user record, left by the BBS for the door.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace brim {

struct Door;

struct LastUserRecord {
  std::array<uint8_t, 460> bytes{};
};

}  // namespace brim
