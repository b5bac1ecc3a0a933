// The archiver and unarchiver programs found for the caller's archiver
// choice (host paths), set by ResolveArchiver and PickArchiver and kept
// until the next choice.
#pragma once

#include <string>

namespace brim {

struct TransferState {
  std::string archiverProgram;
  std::string unarchiverProgram;
  // Set by the upload command once it has run the receive itself (the
  // caller may send either packet format), so that the import's own
  // ReceiveFile does not start a second transfer.
  bool replyReceived = false;
};

}  // namespace brim
