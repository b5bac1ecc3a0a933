// The operating-system services the door uses, gathered for the context.
// Each is owned elsewhere (main() or the test) and outlives the door.
#pragma once

#include <functional>
#include <memory>

#include "platform/clock.h"
#include "platform/console.h"
#include "platform/environment.h"
#include "platform/file_system.h"
#include "platform/port.h"
#include "platform/process.h"

namespace brim::platform {

struct Platform {
  FileSystem& fs;
  Clock& clock;
  Console& console;
  Processes& processes;
  Environment& env;
  // Opens the caller's connection for a port handle from the drop file.
  std::function<std::unique_ptr<Port>(uint32_t handle)> openPort;
};

}  // namespace brim::platform
