/*
 * Holds the parts of the file-system interface that need no host state: closing and moving of
 * FileHandle, the errno-to-DOS error mapping, and DOS wildcard matching without regard to ASCII
 * case.
 */
#include "platform/file_system.h"

#include <errno.h>
#include <unistd.h>

#include "platform/host_paths.h"

namespace brim::platform {

FileHandle& FileHandle::operator=(FileHandle&& other) noexcept {
  // Self-assignment would otherwise close the very descriptor it is about to keep.
  if (this != &other) {
    if (fd_ >= 0) close(fd_);
    fd_ = other.Release();
  }
  return *this;
}

FileHandle::~FileHandle() {
  if (fd_ >= 0) close(fd_);
}

uint16_t ErrorFromErrno(int err) {
  switch (err) {
    case 0:
      return fserr::kOk;
    case EACCES:
    case EPERM:
    case EBUSY:
      return fserr::kAccessDenied;
    case ENOLCK:
    case EOPNOTSUPP:
      return fserr::kNoLocks;
    case ENOENT:
      return fserr::kNotFound;
    case ENOTDIR:
      return fserr::kPathNotFound;
    case ENOSPC:
    case EDQUOT:
      return fserr::kDiskFull;
    case EEXIST:
      return fserr::kFileExists;
    // Every errno not listed above, EINTR and EIO among them, reports kGeneral.
    default:
      return fserr::kGeneral;
  }
}

namespace {

// A greedy match that backtracks to the last '*'. On a mismatch, that star swallows one more
// character of the name. Example: with "a*c" and "abbc", 'a' matches and '*' first takes nothing.
// 'c' then fails against 'b' twice, so starN moves to 2 and then 3. Finally 'c' meets 'c'.
bool Glob(std::string_view p, std::string_view n) {
  size_t pi = 0, ni = 0;
  size_t starP = std::string_view::npos, starN = 0;
  while (ni < n.size()) {
    if (pi < p.size() && p[pi] == '*') {
      starP = pi++;
      starN = ni;
    } else if (pi < p.size() && (p[pi] == '?' || host::AsciiLower(p[pi]) == host::AsciiLower(n[ni]))) {
      ++pi;
      ++ni;
    } else if (starP != std::string_view::npos) {
      pi = starP + 1;
      ni = ++starN;
    } else {
      return false;
    }
  }
  while (pi < p.size() && p[pi] == '*') ++pi;
  // Only trailing stars may be left unconsumed, so an empty name matches "", "*" or "**" and
  // nothing else.
  return pi == p.size();
}

}  // namespace

bool WildcardMatch(std::string_view pattern, std::string_view name) {
  if (Glob(pattern, name)) return true;
  // A trailing ".*" also matches a name without an extension, so "*.*"
  // matches every name and "README.*" matches "README".
  if (pattern.size() >= 2 && pattern.substr(pattern.size() - 2) == ".*")
    return Glob(pattern.substr(0, pattern.size() - 2), name);
  return false;
}

}  // namespace brim::platform
