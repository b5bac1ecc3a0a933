/*
 * Checks what a name stands for on the host without following a final symbolic link, by calling
 * lstat on the path that FileSystem::HostPath resolves.
 */
#include "platform/file_links.h"

#include <sys/stat.h>
#include <unistd.h>

#include <string>

namespace brim::platform {

bool IsSymbolicLink(const FileSystem& fs, std::string_view name) {
  const std::string path = fs.HostPath(name);
  struct stat st;
  // lstat fails for a name that does not exist, so a missing name is neither a link nor a regular
  // file.
  return lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

bool IsRegularFile(const FileSystem& fs, std::string_view name) {
  const std::string path = fs.HostPath(name);
  struct stat st;
  return lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

void RemoveLink(FileSystem& fs, std::string_view name) {
  if (IsSymbolicLink(fs, name)) fs.Delete(name);
}

}  // namespace brim::platform
