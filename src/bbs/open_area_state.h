// The door's one open message area.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace brim {

class MessageBase;

// The special members are only declared here because MessageBase is incomplete in this header.
struct OpenAreaState {
  // None when no area is open.
  std::unique_ptr<MessageBase> currentBase;
  int currentArea = 0;
  int32_t areaMessageCount = 0;
  int32_t areaHighest = 0;
  std::string areaTag;

  OpenAreaState();
  ~OpenAreaState();
  OpenAreaState(OpenAreaState&&) noexcept;
  OpenAreaState& operator=(OpenAreaState&&) noexcept;
};

}  // namespace brim
