// Symbolic links, for files that arrive from outside: an archive a caller
// sends can hold a link where a file is expected, and following it would
// let the caller make the door read any file it can reach.
#pragma once

#include <string_view>

#include "platform/file_system.h"

namespace brim::platform {

// True when the name (found as FileSystem::HostPath finds it) is itself a
// symbolic link, whatever it points at.
bool IsSymbolicLink(const FileSystem& fs, std::string_view name);

// True when the name is a regular file itself, not a link to one.
bool IsRegularFile(const FileSystem& fs, std::string_view name);

// Removes the name when it is a symbolic link, so that a file created
// under it next lands in its directory and not where the link points.
void RemoveLink(FileSystem& fs, std::string_view name);

}  // namespace brim::platform
