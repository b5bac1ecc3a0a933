// The BBS's access classes (name and privilege level, in file order),
// loaded once at start-up from accessBase + ".dat" and kept for the life of
// the process. The check whether the caller may use an area lives in
// access_check.h.
//
// A file without the right identifier (also one that cannot be opened)
// ends the door with error level 254. Counts and sizes come from the file:
// the table holds every class record the file really contains.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/file_system.h"

namespace brim {

struct Terminal;

struct AccessClass {
  uint16_t level = 0;
  std::string name;
};

struct AccessClasses {
  std::vector<AccessClass> classes;  // file order
};

// Offsets in the access class file.
namespace accessfile {
inline constexpr uint32_t kIdentifier = 0x8F7C9321;
inline constexpr size_t kHeaderSize = 12;
inline constexpr size_t kIdOffset = 0, kCountOffset = 6, kRecordSizeOffset = 8;
inline constexpr size_t kLevelOffset = 0, kNameOffset = 4;
}  // namespace accessfile

// Reads accessBase + ".dat", opened in `readMode`, into `classes`.
void LoadAccessClasses(Terminal& term, platform::OpenMode readMode, const std::string& accessBase,
                       AccessClasses& classes);

}  // namespace brim
