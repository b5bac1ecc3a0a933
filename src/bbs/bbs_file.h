// Opening the BBS's own files. The BBS, its tools and other nodes may hold
// these files at any moment, so an open is retried as the retry policy says
// for them, in the open mode the configuration gives for reading them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "msgbase/store_env.h"
#include "platform/file_system.h"

namespace brim {

// Opens an existing file in `readMode`; false when every attempt failed.
bool OpenBbsFile(StoreEnv& env, platform::OpenMode readMode, std::string_view name,
                 platform::FileHandle& out);

// Reads up to `count` bytes at the current position; gives how many arrived.
size_t ReadUpTo(StoreEnv& env, platform::FileHandle& f, uint8_t* buf, size_t count);

// The NUL-terminated string at `offset` of a string heap. An offset outside
// the heap gives an empty string; a string without its NUL ends with the heap.
std::string HeapString(const std::vector<uint8_t>& heap, size_t offset);

}  // namespace brim
