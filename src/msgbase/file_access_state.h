// State of the shared file layer.
#pragma once

#include <cstdint>

namespace brim {

struct FileAccessState {
  uint16_t lastFileError = 0;
  // The default open mode for files the door opens (read-write, deny none);
  // BBS readers set ReadMode around their reads and restore it.
  uint16_t openMode = 0x42;
};

}  // namespace brim
