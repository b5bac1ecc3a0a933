// How a DOS-style name becomes a host path: the drive table, roots, the
// door's own current directory, "." and "..", and matching each existing
// component without regard to ASCII case. Pure functions over the host's
// directories; the host file system is their only user.
#pragma once

#include <map>
#include <string>
#include <string_view>

#include "platform/directory_listings.h"

namespace brim::platform::host {

using DriveTable = std::map<char, std::string>;

struct HostName {
  std::string path;  // the host path: existing components as on disk
  std::string dir;   // the directory holding the last component
  std::string leaf;  // the last component as written; empty for a root
  bool leafExists = false;  // the last component matched an existing entry
};

// Resolves `name` (cut at its first NUL, as a C string would be).
// "..": lexical; never above the root of a drive or "/" (DOS: C:\.. is C:\).
// Components not on disk as written are looked up in `listings`.
HostName Resolve(std::string_view name, const std::string& currentDir, const DriveTable& drives,
                 DirectoryListings& listings);

// The entry of `dir` that `name` stands for: the exact name, else its
// all-upper spelling (the first of all spellings in byte order), else its
// all-lower one, else the first case-insensitive match in byte order;
// empty when there is none. "." and ".." never match.
std::string FindEntry(const std::string& dir, std::string_view name,
                      DirectoryListings& listings);

// "X:" at the start of a name.
bool HasDrivePrefix(std::string_view name);

std::string JoinPath(std::string_view dir, std::string_view name);

inline char AsciiLower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; }
inline char AsciiUpper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; }
bool EqualIgnoringCase(std::string_view a, std::string_view b);

}  // namespace brim::platform::host
