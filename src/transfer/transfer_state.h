// The archiver and unarchiver programs found for the caller's choice.
#pragma once

#include <string>

namespace brim {

struct TransferState {
  std::string archiverProgram;
  std::string unarchiverProgram;
};

}  // namespace brim
