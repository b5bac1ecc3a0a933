// The one way the door ends the program with an exit code.
//
// "End the program with exit code N" anywhere in the door throws ProgramExit.
// Only main() and tests catch it; main() closes the debug trace, restores the
// terminal and returns the code. Nothing else is reported with exceptions.
#pragma once

namespace brim {

struct ProgramExit {
  int code;
};

[[noreturn]] inline void EndProgram(int code) { throw ProgramExit{code}; }

}  // namespace brim
