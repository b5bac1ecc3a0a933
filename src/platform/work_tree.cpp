#include "platform/work_tree.h"

#include <dirent.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

namespace brim::platform {
namespace {

constexpr int kDirFlags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;

std::vector<std::string> ListNames(int dirFd) {
  std::vector<std::string> names;
  // fdopendir takes over the descriptor it is given.
  const int copy = fcntl(dirFd, F_DUPFD_CLOEXEC, 0);
  if (copy < 0) return names;
  DIR* d = fdopendir(copy);
  if (d == nullptr) {
    close(copy);
    return names;
  }
  while (const dirent* e = readdir(d)) {
    const std::string_view name(e->d_name);
    if (name != "." && name != "..") names.emplace_back(name);
  }
  closedir(d);
  return names;
}

// What a walk does with each entry: Visit gets every entry (looked at
// with lstat) and says whether to go into it (only directories can be);
// Leave gets a directory once its contents were walked.
class Visitor {
 public:
  virtual ~Visitor() = default;
  virtual bool Visit(int dirFd, const std::string& name, const struct stat& st) = 0;
  virtual void Leave(int dirFd, const std::string& name) = 0;
};

// The owner may enter and change any directory of the tree: an archive can
// restore a directory without those rights, which would keep its contents.
void MakeAccessible(int dirFd, const std::string& name, const struct stat& st) {
  if ((st.st_mode & S_IRWXU) != S_IRWXU)
    fchmodat(dirFd, name.c_str(), (st.st_mode & 07777) | S_IRWXU, 0);
}

// Depth first, holding one directory open at a time: the names still to
// do are kept per level, and the walk climbs back through "..". Nothing
// else writes in the tree while it is walked, so ".." is the directory the
// walk came from. False when the walk lost its place.
bool Walk(int topFd, Visitor& visitor) {
  struct Level {
    std::string name;
    std::vector<std::string> pending;
  };
  int fd = fcntl(topFd, F_DUPFD_CLOEXEC, 0);
  if (fd < 0) return false;
  std::vector<Level> levels;
  levels.push_back({"", ListNames(fd)});
  while (true) {
    Level& level = levels.back();
    if (level.pending.empty()) {
      if (levels.size() == 1) break;
      const int up = openat(fd, "..", kDirFlags);
      close(fd);
      if (up < 0) return false;
      fd = up;
      const std::string name = std::move(level.name);
      levels.pop_back();
      visitor.Leave(fd, name);
      continue;
    }
    const std::string name = std::move(level.pending.back());
    level.pending.pop_back();
    struct stat st;
    if (fstatat(fd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
    if (!visitor.Visit(fd, name, st) || !S_ISDIR(st.st_mode)) continue;
    MakeAccessible(fd, name, st);
    const int child = openat(fd, name.c_str(), kDirFlags | O_NOFOLLOW);
    if (child < 0) {
      visitor.Leave(fd, name);
      continue;
    }
    close(fd);
    fd = child;
    levels.push_back({name, ListNames(fd)});
  }
  close(fd);
  return true;
}

class Remover : public Visitor {
 public:
  bool Visit(int dirFd, const std::string& name, const struct stat& st) override {
    if (S_ISDIR(st.st_mode)) return true;
    if (unlinkat(dirFd, name.c_str(), 0) != 0) failed = true;
    return false;
  }
  void Leave(int dirFd, const std::string& name) override {
    if (unlinkat(dirFd, name.c_str(), AT_REMOVEDIR) != 0) failed = true;
  }
  bool failed = false;
};

class Measurer : public Visitor {
 public:
  bool Visit(int, const std::string&, const struct stat& st) override {
    const uint64_t allocated = static_cast<uint64_t>(st.st_blocks) * 512;
    bytes += std::max(allocated, static_cast<uint64_t>(std::max<off_t>(st.st_size, 0)));
    return S_ISDIR(st.st_mode);
  }
  void Leave(int, const std::string&) override {}
  uint64_t bytes = 0;
};

bool WalkDirectory(const std::string& path, int extraFlags, Visitor& visitor) {
  const int fd = open(path.c_str(), kDirFlags | extraFlags);
  if (fd < 0) return false;
  const bool walked = Walk(fd, visitor);
  close(fd);
  return walked;
}

}  // namespace

bool EmptyDirectory(const FileSystem& fs, std::string_view dir) {
  Remover remover;
  return WalkDirectory(fs.HostPath(dir), 0, remover) && !remover.failed;
}

bool RemoveTree(const FileSystem& fs, std::string_view name) {
  const std::string path = fs.HostPath(name);
  struct stat st;
  if (lstat(path.c_str(), &st) != 0) return false;
  if (!S_ISDIR(st.st_mode)) return unlink(path.c_str()) == 0;
  if ((st.st_mode & S_IRWXU) != S_IRWXU) chmod(path.c_str(), (st.st_mode & 07777) | S_IRWXU);
  Remover remover;
  if (!WalkDirectory(path, O_NOFOLLOW, remover)) return false;
  return rmdir(path.c_str()) == 0;
}

uint64_t TreeBytes(const FileSystem& fs, std::string_view dir) {
  Measurer measurer;
  WalkDirectory(fs.HostPath(dir), 0, measurer);
  return measurer.bytes;
}

std::string MakeFreshDirectory(const FileSystem& fs, std::string_view parent,
                               std::string_view prefix) {
  std::string path = fs.HostPath(parent) + "/" + std::string(prefix) + "XXXXXX";
  if (mkdtemp(path.data()) == nullptr) return {};
  return path.substr(path.find_last_of('/') + 1);
}

}  // namespace brim::platform
