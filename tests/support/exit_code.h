// The exit code an operation ended the program with, for tests of the
// paths that end the door.
#pragma once

#include <functional>

#include "platform/program_exit.h"

namespace brim::test {

// The exit code `run` ended the program with; -1 when it returned.
inline int ExitCodeOf(const std::function<void()>& run) {
  try {
    run();
  } catch (const ProgramExit& e) {
    return e.code;
  }
  return -1;
}

}  // namespace brim::test
