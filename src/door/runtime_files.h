// File probes of the door runtime (drop files, screen files).
#pragma once

#include <string_view>

namespace brim {

struct Door;

// True if an ordinary file of that name is found; a name holding "?" or "*"
// never is.
bool RuntimeFileExists(Door& door, std::string_view name);

}  // namespace brim
