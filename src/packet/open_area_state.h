// The door's one open message area.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace brim {

class MessageBase;

// Lengths the Squish bases of the process fall back on when a base header
// leaves them 0: the last ones read from any base.
struct SquishLengths {
  uint16_t baseHeader = 256;
  uint16_t frameHeader = 28;
};

struct OpenAreaState {
  std::unique_ptr<MessageBase> currentBase;
  int currentArea = 0;
  int32_t areaMessageCount = 0;
  int32_t areaHighest = 0;
  std::string areaTag;
  int32_t pendingLastRead = 0;
  SquishLengths squishLengths;

  OpenAreaState();
  ~OpenAreaState();
  OpenAreaState(OpenAreaState&&) noexcept;
  OpenAreaState& operator=(OpenAreaState&&) noexcept;
};

}  // namespace brim
