// The host file system: POSIX calls on the host paths that host_paths finds.
#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdint>

#include "platform/file_system.h"
#include "platform/host_paths.h"

namespace brim::platform {
namespace {

// Reads errno, so it must be called straight after the failing call, before anything that may
// change errno.
uint16_t LastError() { return ErrorFromErrno(errno); }

// Only the low three bits choose the access, and the values 3 to 7 are refused. Example:
// kModeReadWrite 0x42 gives 2, which is O_RDWR.
bool AccessFlags(OpenMode mode, int& flags) {
  switch (mode & 0x7) {
    case 0: flags = O_RDONLY; return true;
    case 1: flags = O_WRONLY; return true;
    case 2: flags = O_RDWR; return true;
    default: return false;
  }
}

// With O_NOFOLLOW, open fails with ELOOP when the final component is a symbolic link.
int LinkFlags(OpenMode mode) { return (mode & kNoFollow) != 0 ? O_NOFOLLOW : 0; }

bool HasWildcard(std::string_view s) { return s.find_first_of("*?") != std::string_view::npos; }

// Stores a fresh descriptor in `out`; a directory is not a file to open.
uint16_t Adopt(int fd, FileHandle& out) {
  // ELOOP, whether from O_NOFOLLOW meeting a link or from a loop of links, becomes kAccessDenied.
  if (fd < 0) return errno == ELOOP ? fserr::kAccessDenied : LastError();
  struct stat st;
  // open can succeed on a directory, so a directory is caught afterwards and its descriptor
  // closed. If fstat itself fails, the descriptor is kept.
  if (fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
    close(fd);
    return fserr::kAccessDenied;
  }
  // The assignment closes whatever `out` held before.
  out = FileHandle(fd);
  return fserr::kOk;
}

class HostFileSystem : public FileSystem {
 public:
  explicit HostFileSystem(std::string currentDir) {
    // A relative or empty start directory is joined to the process's working directory, or to "/"
    // when getcwd fails.
    if (currentDir.empty() || currentDir[0] != '/') {
      char buf[PATH_MAX];
      std::string cwd = getcwd(buf, sizeof buf) ? buf : "/";
      currentDir = host::JoinPath(cwd, currentDir);
    }
    // An empty drive table suffices here; resolving takes "." and ".." and matches letter case
    // once, up front.
    current_ = host::Resolve(currentDir, "/", {}, listings_).path;
  }

  void SetDrives(std::map<char, std::string> drives) override {
    drives_.clear();
    for (auto& [letter, dir] : drives)
      drives_[host::AsciiUpper(letter)] =
          dir.empty() ? "/" : host::Resolve(dir, current_, {}, listings_).path;
  }

  std::string HostPath(std::string_view name) const override { return Find(name).path; }
  std::string CurrentDir() const override { return current_; }

  // Needs an existing directory that can be searched. A missing path or a non-directory reports
  // kPathNotFound, while EACCES from stat or a failed X_OK check reports kAccessDenied.
  uint16_t ChangeDir(std::string_view dir) override {
    const std::string path = HostPath(dir);
    struct stat st;
    if (stat(path.c_str(), &st) != 0)
      return errno == EACCES ? fserr::kAccessDenied : fserr::kPathNotFound;
    if (!S_ISDIR(st.st_mode)) return fserr::kPathNotFound;
    if (access(path.c_str(), X_OK) != 0) return fserr::kAccessDenied;
    current_ = path;
    return fserr::kOk;
  }

  uint16_t MakeDir(std::string_view dir) override {
    // The process umask narrows the 0777.
    return mkdir(HostPath(dir).c_str(), 0777) == 0 ? fserr::kOk : LastError();
  }

  bool IsDirectory(std::string_view path) const override {
    struct stat st;
    return stat(HostPath(path).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
  }

  uint16_t Open(std::string_view name, OpenMode mode, FileHandle& out) override {
    int flags;
    if (!AccessFlags(mode, flags)) return fserr::kInvalidAccess;
    // The sharing bits of `mode` are dropped here, and O_CLOEXEC keeps the descriptor from
    // programs started later.
    return Adopt(open(HostPath(name).c_str(), flags | LinkFlags(mode) | O_CLOEXEC), out);
  }

  uint16_t Create(std::string_view name, OpenMode mode, FileHandle& out) override {
    int flags;
    if (!AccessFlags(mode, flags)) return fserr::kInvalidAccess;
    // Without kNoFollow, a link is followed, so its target is created or emptied.
    return Adopt(
        open(HostPath(name).c_str(), flags | LinkFlags(mode) | O_CREAT | O_TRUNC | O_CLOEXEC, 0666),
        out);
  }

  uint16_t OpenAppend(std::string_view name, FileHandle& out) override {
    // O_APPEND makes the kernel move to the end before each write, so appends from several
    // processes do not overwrite each other.
    return Adopt(open(HostPath(name).c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666), out);
  }

  uint16_t Read(FileHandle& f, void* buf, size_t count, size_t& got) override {
    got = 0;
    auto* p = static_cast<char*>(buf);
    // Stops at `count` bytes, at end of file (read returns 0) or at an error, and retries on
    // EINTR. After an error, `got` still counts the bytes that arrived before it.
    while (got < count) {
      ssize_t n = read(f.fd(), p + got, count - got);
      if (n < 0) {
        if (errno == EINTR) continue;
        return LastError();
      }
      if (n == 0) break;
      got += static_cast<size_t>(n);
    }
    return fserr::kOk;
  }

  uint16_t Write(FileHandle& f, const void* buf, size_t count) override {
    size_t done = 0;
    const auto* p = static_cast<const char*>(buf);
    while (done < count) {
      ssize_t n = write(f.fd(), p + done, count - done);
      if (n < 0) {
        if (errno == EINTR) continue;
        return LastError();
      }
      // A write of nothing for a nonzero count is treated as a full disk. ENOSPC arriving as errno
      // maps to kDiskFull too.
      if (n == 0) return fserr::kDiskFull;
      done += static_cast<size_t>(n);
    }
    return fserr::kOk;
  }

  uint16_t Seek(FileHandle& f, uint64_t pos) override {
    // off_t is signed, so positions above INT64_MAX are refused with kGeneral instead of being
    // cast.
    if (pos > static_cast<uint64_t>(INT64_MAX)) return fserr::kGeneral;
    return lseek(f.fd(), static_cast<off_t>(pos), SEEK_SET) < 0 ? LastError() : fserr::kOk;
  }

  uint16_t Tell(FileHandle& f, uint64_t& pos) override {
    off_t at = lseek(f.fd(), 0, SEEK_CUR);
    if (at < 0) return LastError();
    pos = static_cast<uint64_t>(at);
    return fserr::kOk;
  }

  uint16_t Size(FileHandle& f, uint64_t& size) override {
    struct stat st;
    if (fstat(f.fd(), &st) != 0) return LastError();
    size = static_cast<uint64_t>(st.st_size);
    return fserr::kOk;
  }

  uint16_t Truncate(FileHandle& f, uint64_t size) override {
    if (size > static_cast<uint64_t>(INT64_MAX)) return fserr::kGeneral;
    return ftruncate(f.fd(), static_cast<off_t>(size)) == 0 ? fserr::kOk : LastError();
  }

  uint16_t Close(FileHandle& f) override {
    // A handle that is not open reports the mapping of EBADF, which is kGeneral.
    if (!f.IsOpen()) return ErrorFromErrno(EBADF);
    // The descriptor is gone after close() whatever it reports; EINTR is no failure.
    if (close(f.Release()) != 0 && errno != EINTR) return LastError();
    return fserr::kOk;
  }

  uint16_t LockRegion(FileHandle& f, uint64_t offset, uint64_t length) override {
    return SetLock(f, F_WRLCK, offset, length);
  }

  uint16_t UnlockRegion(FileHandle& f, uint64_t offset, uint64_t length) override {
    return SetLock(f, F_UNLCK, offset, length);
  }

  uint16_t Delete(std::string_view name) override {
    return unlink(HostPath(name).c_str()) == 0 ? fserr::kOk : LastError();
  }

  uint16_t Rename(std::string_view from, std::string_view to) override {
    const std::string source = HostPath(from);
    const host::HostName target = Find(to);
    // The new spelling is kept only for a case-only rename. Otherwise dest is the existing file's
    // on-disk name, which rename replaces.
    const std::string dest = Target(source, target);
    return rename(source.c_str(), dest.c_str()) == 0 ? fserr::kOk : LastError();
  }

  uint16_t RenameNoReplace(std::string_view from, std::string_view to) override {
    const std::string source = HostPath(from);
    const host::HostName target = Find(to);
    // renameat2 and link refuse only the exact spelling, so the case-insensitive check comes
    // first. A target that is the source itself is a case change and is allowed.
    if (target.leafExists && target.path != source) return fserr::kFileExists;
    const std::string dest = Target(source, target);
    if (renameat2(AT_FDCWD, source.c_str(), AT_FDCWD, dest.c_str(), RENAME_NOREPLACE) == 0)
      return fserr::kOk;
    // Only the errors meaning the flag is unsupported fall back. EEXIST and all others are
    // returned as they are.
    if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP) return LastError();
    // File systems without the flag: a hard link fails as well when the name is taken.
    if (link(source.c_str(), dest.c_str()) != 0) return LastError();
    if (unlink(source.c_str()) != 0) {
      uint16_t err = LastError();
      // When the source cannot be removed, the new name is undone so the file keeps only its old
      // one.
      unlink(dest.c_str());
      return err;
    }
    return fserr::kOk;
  }

  std::vector<DirEntry> Search(std::string_view pattern, uint8_t attrMask) const override {
    // Cut at the first NUL as Resolve does, so that the leaf and the directory agree with
    // HostPath.
    pattern = pattern.substr(0, pattern.find('\0'));
    size_t leafStart = pattern.find_last_of("\\/");
    if (leafStart != std::string_view::npos)
      ++leafStart;
    else
      leafStart = host::HasDrivePrefix(pattern) ? 2 : 0;
    const std::string_view leaf = pattern.substr(leafStart);
    std::vector<DirEntry> found;
    // A pattern ending in a separator, or naming "." or "..", lists nothing.
    if (leaf.empty() || leaf == "." || leaf == "..") return found;
    // For a bare leaf the directory part is empty and resolves to the current directory. A
    // trailing separator is skipped by Resolve as an empty component.
    const std::string dir = HostPath(pattern.substr(0, leafStart));

    if (!HasWildcard(leaf)) {
      // FindEntry's spelling preference finds at most one entry, and it reads no directory when
      // the exact name exists.
      const std::string entry = host::FindEntry(dir, leaf, listings_);
      if (!entry.empty())
        AddEntry(AT_FDCWD, host::JoinPath(dir, entry).c_str(), entry, attrMask, found);
      return found;
    }
    DIR* d = opendir(dir.c_str());
    if (d == nullptr) return found;
    // readdir order is arbitrary, which is why the results are sorted afterwards.
    while (const dirent* e = readdir(d)) {
      std::string_view name(e->d_name);
      if (name != "." && name != ".." && WildcardMatch(leaf, name))
        AddEntry(dirfd(d), e->d_name, std::string(name), attrMask, found);
    }
    closedir(d);
    // The sort compares bytes, so upper-case names come before lower-case ones.
    std::sort(found.begin(), found.end(),
              [](const DirEntry& a, const DirEntry& b) { return a.name < b.name; });
    return found;
  }

  uint16_t FreeSpace(uint64_t& bytes) const override {
    struct statvfs sv;
    if (statvfs(current_.c_str(), &sv) != 0) return LastError();
    // f_bavail counts the blocks free to unprivileged users in units of f_frsize, so the product
    // is in bytes.
    bytes = static_cast<uint64_t>(sv.f_bavail) * sv.f_frsize;
    return fserr::kOk;
  }

 private:
  host::HostName Find(std::string_view name) const {
    // Each lookup uses the current directory and drive table at the time of the call, and it may
    // refresh the listing cache.
    return host::Resolve(name, current_, drives_, listings_);
  }

  // Where a rename goes: onto the file the target name already stands for,
  // except when that is the source itself, where only the letter case changes.
  static std::string Target(const std::string& source, const host::HostName& target) {
    // Example: the source /d/Readme.txt is renamed to "README.TXT". Resolve matches the existing
    // Readme.txt, so path equals source, and the result is dir plus the leaf as written:
    // /d/README.TXT.
    if (target.leafExists && target.path == source && !target.leaf.empty())
      return host::JoinPath(target.dir, target.leaf);
    return target.path;
  }

  // `at` and `path` locate the entry as for fstatat; `name` is what is listed.
  static void AddEntry(int at, const char* path, const std::string& name, uint8_t attrMask,
                       std::vector<DirEntry>& found) {
    struct stat st;
    // fstatat follows links, so a link lists as its target, and a link to nothing is skipped.
    if (fstatat(at, path, &st, 0) != 0) return;
    uint8_t attributes = 0;
    if (S_ISDIR(st.st_mode)) attributes |= attr::kDirectory;
    if (name[0] == '.') attributes |= attr::kHidden;
    // Read-only and archive never hide a file; the other attributes must be asked for.
    if ((attributes & ~attrMask) != 0) return;
    // Read-only means the effective user cannot write the entry. It is checked only after
    // filtering, so skipped entries cost no extra call.
    if (faccessat(at, path, W_OK, AT_EACCESS) != 0) attributes |= attr::kReadOnly;
    // Directories report size 0.
    found.push_back({name, attributes, S_ISDIR(st.st_mode) ? 0 : static_cast<uint64_t>(st.st_size)});
  }

  static uint16_t SetLock(FileHandle& f, short type, uint64_t offset, uint64_t length) {
    // A DOS lock of no bytes locks nothing; POSIX length 0 would mean "to the end".
    if (length == 0) return fserr::kOk;
    if (offset > static_cast<uint64_t>(INT64_MAX) || length > static_cast<uint64_t>(INT64_MAX))
      return fserr::kGeneral;
    struct flock fl {};
    fl.l_type = type;
    fl.l_whence = SEEK_SET;
    fl.l_start = static_cast<off_t>(offset);
    fl.l_len = static_cast<off_t>(length);
    // F_OFD_SETLK never waits. The lock belongs to this open file description, so even another
    // descriptor of the same file in this process conflicts with it.
    if (fcntl(f.fd(), F_OFD_SETLK, &fl) == 0) return fserr::kOk;
    // EAGAIN and EACCES both mean another holder has a conflicting lock.
    if (errno == EAGAIN || errno == EACCES) return fserr::kLockViolation;
    // ENOLCK and EOPNOTSUPP map to kNoLocks, and EBADF from a handle not open for writing maps to
    // kGeneral.
    return LastError();
  }

  // A host path resolved from the root, set by the constructor and by ChangeDir.
  std::string current_;
  // Upper-case drive letters mapped to resolved host directories.
  host::DriveTable drives_;
  // A cache that lookups refresh, not state the caller sees.
  mutable host::DirectoryListings listings_;
};

}  // namespace

std::unique_ptr<FileSystem> MakeHostFileSystem(std::string currentDir) {
  return std::make_unique<HostFileSystem>(std::move(currentDir));
}

}  // namespace brim::platform
