// Opening the BBS's own files. The BBS, its tools and other nodes may hold
// these files at any moment, so an open is retried at once, many times, in
// the open mode the configuration gives for reading them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file_system.h"

namespace brim {

struct Door;

// Sets door.files.openMode to ReadMode for its lifetime and puts the
// previous mode back when it ends.
class ReadModeScope {
 public:
  explicit ReadModeScope(Door& door);
  ~ReadModeScope();
  ReadModeScope(const ReadModeScope&) = delete;
  ReadModeScope& operator=(const ReadModeScope&) = delete;

 private:
  Door& door_;
  uint16_t saved_;
};

inline constexpr int kBbsOpenAttempts = 1000;

// Opens an existing file in door.files.openMode, up to kBbsOpenAttempts
// times without pausing; false when every attempt failed.
bool OpenBbsFile(Door& door, std::string_view name, platform::FileHandle& out);

// Reads up to `count` bytes at the current position; gives how many arrived.
size_t ReadUpTo(Door& door, platform::FileHandle& f, uint8_t* buf, size_t count);

// The NUL-terminated string at `offset` of a string heap. An offset outside
// the heap gives an empty string; a string without its NUL ends with the heap.
std::string HeapString(const std::vector<uint8_t>& heap, size_t offset);

}  // namespace brim
