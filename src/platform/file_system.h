// Files, directories, paths and region locks of the host, as the door sees
// them: DOS-style names mapped onto Linux paths, DOS error numbers, and a
// current directory of the door's own (changing it never touches the
// process's working directory, so tests stay independent).
//
// Paths: "\" and "/" both separate; "X:" is looked up in the drive table
// (a drive without an entry maps to "/"); a name starting with a separator
// is rooted at "/" (so Linux absolute paths pass through); anything else is
// relative to CurrentDir(). "." and ".." are taken lexically and never climb
// above a drive's root. Existing components are matched without regard to
// ASCII case: the exact name wins, then its all-upper spelling, then its
// all-lower one, otherwise the first match in byte order. A created file
// takes its name as written unless such a match already exists. A name ends
// at its first NUL byte. Files are opened close-on-exec, so external
// programs inherit none of them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace brim::platform {

// DOS error numbers; every operation returns one (0 = success).
namespace fserr {
inline constexpr uint16_t kOk = 0;
inline constexpr uint16_t kNoLocks = 1;        // the file system has no locks
inline constexpr uint16_t kNotFound = 2;
inline constexpr uint16_t kPathNotFound = 3;
inline constexpr uint16_t kAccessDenied = 5;   // EACCES, EPERM, EBUSY
inline constexpr uint16_t kInvalidAccess = 12;  // an open mode with no valid access
inline constexpr uint16_t kGeneral = 31;       // anything unmapped
inline constexpr uint16_t kLockViolation = 33;
inline constexpr uint16_t kFileExists = 80;
inline constexpr uint16_t kDiskFull = 112;
}  // namespace fserr

// Maps a POSIX errno onto the numbers above.
uint16_t ErrorFromErrno(int err);

// An open-file mode: the low three bits select the access (0 read, 1 write,
// 2 read and write); the sharing bits are accepted and ignored, since Linux
// has no deny modes.
using OpenMode = uint16_t;
inline constexpr OpenMode kModeRead = 0x40;       // read, deny none
inline constexpr OpenMode kModeReadWrite = 0x42;  // read-write, deny none
// Added to a mode: a name that is a symbolic link is refused (access denied)
// instead of followed, in the same step as the open.
inline constexpr OpenMode kNoFollow = 0x1000;

// DOS directory-search attributes.
namespace attr {
inline constexpr uint8_t kReadOnly = 0x01;
inline constexpr uint8_t kHidden = 0x02;  // a name beginning with "."
inline constexpr uint8_t kSystem = 0x04;  // never set on Linux
inline constexpr uint8_t kDirectory = 0x10;
inline constexpr uint8_t kArchive = 0x20;
inline constexpr uint8_t kAny = 0x37;
}  // namespace attr

// An open file; closes itself when destroyed. Move-only.
class FileHandle {
 public:
  FileHandle() = default;
  explicit FileHandle(int fd) : fd_(fd) {}
  FileHandle(FileHandle&& other) noexcept : fd_(other.Release()) {}
  FileHandle& operator=(FileHandle&& other) noexcept;
  FileHandle(const FileHandle&) = delete;
  FileHandle& operator=(const FileHandle&) = delete;
  ~FileHandle();

  bool IsOpen() const { return fd_ >= 0; }
  int fd() const { return fd_; }
  int Release() {
    int fd = fd_;
    fd_ = -1;
    return fd;
  }

 private:
  int fd_ = -1;
};

struct DirEntry {
  std::string name;  // as stored on disk, without directory
  uint8_t attributes = 0;
  uint64_t size = 0;
};

class FileSystem {
 public:
  virtual ~FileSystem() = default;

  // Drive letters (upper case) to host directories; from "ini.os2" [drives].
  virtual void SetDrives(std::map<char, std::string> drives) = 0;

  // The host path a name stands for: existing components matched without
  // regard to case; a missing last component kept as written.
  virtual std::string HostPath(std::string_view name) const = 0;
  virtual std::string CurrentDir() const = 0;  // host path, no trailing "/"
  virtual uint16_t ChangeDir(std::string_view dir) = 0;
  virtual uint16_t MakeDir(std::string_view dir) = 0;
  virtual bool IsDirectory(std::string_view path) const = 0;

  // Opens an existing file (not a directory: kAccessDenied).
  virtual uint16_t Open(std::string_view name, OpenMode mode, FileHandle& out) = 0;
  // Creates a file, or empties an existing one, and opens it with `mode`.
  virtual uint16_t Create(std::string_view name, OpenMode mode, FileHandle& out) = 0;
  // Opens (creating if needed) for appending: every write goes to the end,
  // so several processes can append to one log.
  virtual uint16_t OpenAppend(std::string_view name, FileHandle& out) = 0;

  // Reads `count` bytes unless the file ends or an error comes first; `got`
  // tells how many arrived either way. Callers never loop.
  virtual uint16_t Read(FileHandle& f, void* buf, size_t count, size_t& got) = 0;
  // A short write is reported as an error (disk full).
  virtual uint16_t Write(FileHandle& f, const void* buf, size_t count) = 0;
  virtual uint16_t Seek(FileHandle& f, uint64_t pos) = 0;
  virtual uint16_t Tell(FileHandle& f, uint64_t& pos) = 0;
  virtual uint16_t Size(FileHandle& f, uint64_t& size) = 0;
  virtual uint16_t Truncate(FileHandle& f, uint64_t size) = 0;
  virtual uint16_t Close(FileHandle& f) = 0;

  // One non-blocking attempt at an exclusive open-file-description lock
  // (the handle must be open for writing); kLockViolation while another
  // holder has it, kNoLocks where the file system has none. Other
  // descriptors of the file closing never release it; closing this handle
  // does. A length of 0 locks nothing.
  virtual uint16_t LockRegion(FileHandle& f, uint64_t offset, uint64_t length) = 0;
  virtual uint16_t UnlockRegion(FileHandle& f, uint64_t offset, uint64_t length) = 0;

  virtual uint16_t Delete(std::string_view name) = 0;
  // Rename onto the file the target name stands for in any letter case
  // replaces it; when that is the source itself, only the case changes.
  virtual uint16_t Rename(std::string_view from, std::string_view to) = 0;
  // Like Rename, but fails with kFileExists instead of replacing a file that
  // already has the target name in any letter case.
  virtual uint16_t RenameNoReplace(std::string_view from, std::string_view to) = 0;

  // DOS directory search: the entries of the pattern's directory whose names
  // match its last component ("*" any run, "?" one character, "*.*" every
  // name, "X.*" also "X"). Ordinary and read-only files always qualify;
  // hidden, system and directory entries only when their attribute is in
  // `attrMask`. "." and ".." are never listed. A name without wildcards
  // finds at most the one entry it stands for. Sorted by name.
  virtual std::vector<DirEntry> Search(std::string_view pattern, uint8_t attrMask) const = 0;

  // Free bytes on the file system of the current directory.
  virtual uint16_t FreeSpace(uint64_t& bytes) const = 0;
};

// The host's files, starting in `currentDir` (a host path).
std::unique_ptr<FileSystem> MakeHostFileSystem(std::string currentDir);

// DOS wildcard match of one name, without regard to ASCII case.
bool WildcardMatch(std::string_view pattern, std::string_view name);

}  // namespace brim::platform
