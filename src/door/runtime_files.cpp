/*
 * Rejects empty names, names with wildcards and names ending in a separator. It then reports true
 * if the search finds any entry without the directory attribute.
 */
#include "door/runtime_files.h"

#include "session/door_context.h"

namespace brim {

bool RuntimeFileExists(Door& door, std::string_view name) {
  if (name.empty() || name.find_first_of("?*") != std::string_view::npos) return false;
  if (name.back() == '\\' || name.back() == '/') return false;
  using namespace platform::attr;
  for (const auto& entry : door.os.fs.Search(name, kReadOnly | kHidden | kSystem | kArchive))
    if ((entry.attributes & kDirectory) == 0) return true;
  return false;
}

}  // namespace brim
