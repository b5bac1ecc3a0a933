// Directory trees the door owns but whose contents come from outside: the
// node's work directory and the private directories reply packets are
// unpacked into. A caller's archive can hold symbolic links (to anywhere,
// or to nothing), directories, dot-files and directories without access
// rights, so everything here looks at entries with lstat, never follows a
// link (a link is removed as a name) and makes directories of the tree
// accessible before going into them. Trees are walked one open directory at
// a time, so any depth an unarchiver can make is handled.
//
// Names are door names, found as FileSystem::HostPath finds them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/file_system.h"

namespace brim::platform {

// Removes everything inside the directory `dir`, which stays: files of any
// name, links, and directories with their contents. An entry that cannot be
// removed stays; the others still go. False when the directory could not
// be opened or anything stayed.
bool EmptyDirectory(const FileSystem& fs, std::string_view dir);

// Removes `name` itself: a directory with its contents, or a file or link.
// True when it is gone.
bool RemoveTree(const FileSystem& fs, std::string_view name);

// The bytes the tree under the directory `dir` takes on disk: each entry's
// allocated size or its length, whichever is larger. Links count as
// themselves. 0 when the directory cannot be opened.
uint64_t TreeBytes(const FileSystem& fs, std::string_view dir);

// Creates a new directory, readable only by the door's user, inside the
// directory `parent` under a fresh name beginning with `prefix`; gives that
// name (without `parent`), or an empty text when none could be made. The
// directory did not exist before, so nothing in it was put there by anyone
// else.
std::string MakeFreshDirectory(const FileSystem& fs, std::string_view parent,
                               std::string_view prefix);

}  // namespace brim::platform
