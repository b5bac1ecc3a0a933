// The archiver and unarchiver programs found for the caller's archiver
// choice (host paths), set by ResolveArchiver and PickArchiver and kept
// until the next choice.
#pragma once

#include <string>

namespace brim {

struct TransferState {
  std::string archiverProgram;
  std::string unarchiverProgram;
};

}  // namespace brim
