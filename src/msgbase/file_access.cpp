#include "msgbase/file_access.h"

#include <array>
#include <set>
#include <string>

#include "door/local_console.h"
#include "platform/file_links.h"
#include "session/door_context.h"
#include "util/strings.h"

namespace brim {
namespace {

using platform::fserr::kAccessDenied;
using platform::fserr::kOk;

constexpr int kShareRetries = 150;
constexpr int kLockRetries = 150;
constexpr uint32_t kLockRetryPauseMs = 100;
constexpr uint32_t kExtendPiece = 8000;
constexpr size_t kCopyBuffer = 8192;
constexpr int kTempNames = 10000;

// Sharing violations clear up as soon as the other process is done with
// the file, so they are retried without a pause.
template <typename Op>
uint16_t RetryWhileDenied(Op op) {
  uint16_t err = kOk;
  for (int attempt = 0; attempt < kShareRetries; ++attempt) {
    err = op();
    if (err != kAccessDenied) break;
  }
  return err;
}

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

bool HasWildcard(std::string_view name) {
  return name.find_first_of("?*") != std::string_view::npos;
}

bool WriteBlock(Door& door, SharedFile& file, std::span<const uint8_t> data, bool setMode) {
  door.files.lastFileError = kOk;
  if (setMode) door.files.openMode = platform::kModeReadWrite;
  const size_t bytes = data.size() / file.recordSize * file.recordSize;
  door.files.lastFileError = RetryWhileDenied(
      [&] { return door.os.fs.Write(file.handle, data.data(), bytes); });
  return door.files.lastFileError == kOk;
}

uint16_t SeekError(Door& door, SharedFile& file, uint32_t position) {
  return door.os.fs.Seek(file.handle, uint64_t{position} * file.recordSize);
}

// The first step of every write by name: open the file, or create it.
uint16_t OpenOrCreate(Door& door, SharedFile& file, std::string_view name) {
  bool ok;
  if (FileExists(door, name)) {
    file.name = std::string(name);
    ok = OpenShared(door, file, 1);
  } else {
    ok = CreateFile(door, file, name);
  }
  return ok ? kOk : door.files.lastFileError;
}

// A close can report a write that never reached the disk, so callers that
// wrote keep its error.
uint16_t CloseWith(Door& door, SharedFile& file, uint16_t err) {
  uint16_t closeErr = door.os.fs.Close(file.handle);
  return err != kOk ? err : closeErr;
}

}  // namespace

bool OpenShared(Door& door, SharedFile& file, uint32_t recordSize, platform::OpenMode mode) {
  if (file.handle.IsOpen()) door.os.fs.Close(file.handle);
  file.recordSize = recordSize == 0 ? 1 : recordSize;
  door.files.lastFileError =
      RetryWhileDenied([&] { return door.os.fs.Open(file.name, mode, file.handle); });
  return door.files.lastFileError == kOk;
}

bool ReadShared(Door& door, SharedFile& file, std::span<uint8_t> buffer, uint32_t& countRead) {
  const size_t bytes = buffer.size() / file.recordSize * file.recordSize;
  size_t done = 0;
  uint16_t err = kOk;
  while (done < bytes) {
    size_t got = 0;
    err = RetryWhileDenied(
        [&] { return door.os.fs.Read(file.handle, buffer.data() + done, bytes - done, got); });
    if (err != kOk || got == 0) break;
    done += got;
  }
  countRead = static_cast<uint32_t>(done / file.recordSize);
  door.files.lastFileError = err;
  return err == kOk;
}

bool WriteShared(Door& door, SharedFile& file, std::span<const uint8_t> data) {
  return WriteBlock(door, file, data, true);
}

bool WriteSharedKeepMode(Door& door, SharedFile& file, std::span<const uint8_t> data) {
  return WriteBlock(door, file, data, false);
}

bool CreateFile(Door& door, SharedFile& file, std::string_view name) {
  if (file.handle.IsOpen()) door.os.fs.Close(file.handle);
  file.name = std::string(name);
  file.recordSize = 1;
  door.files.lastFileError = door.os.fs.Create(file.name, platform::kModeReadWrite, file.handle);
  return door.files.lastFileError == kOk;
}

bool CreateOwnFile(Door& door, SharedFile& file, std::string_view name) {
  platform::RemoveLink(door.os.fs, name);
  return CreateFile(door, file, name);
}

void CloseQuiet(Door& door, SharedFile& file) {
  if (file.handle.IsOpen()) door.os.fs.Close(file.handle);
}

bool SeekTo(Door& door, SharedFile& file, uint32_t position) {
  return SeekError(door, file, position) == kOk;
}

uint16_t LockRegion(Door& door, SharedFile& file, uint32_t offset, uint32_t length) {
  uint16_t result = platform::fserr::kLockViolation;
  for (int attempt = 0; attempt < kLockRetries && result == platform::fserr::kLockViolation;
       ++attempt) {
    result = door.os.fs.LockRegion(file.handle, offset, length);
    if (result != kOk) LocalConsoleLine(door, "Unable to lock file " + std::to_string(result));
    if (result == platform::fserr::kLockViolation) door.os.clock.SleepMs(kLockRetryPauseMs);
  }
  return result == platform::fserr::kNoLocks ? kOk : result;
}

uint16_t UnlockRegion(Door& door, SharedFile& file, uint32_t offset, uint32_t length) {
  uint16_t result = door.os.fs.UnlockRegion(file.handle, offset, length);
  if (result != kOk) LocalConsoleLine(door, "Unable to UNLOCK file " + std::to_string(result));
  return result;
}

bool FileExists(Door& door, std::string_view name) {
  if (name.empty() || HasWildcard(name) || IsSeparator(name.back())) return false;
  using namespace platform::attr;
  for (const auto& entry : door.os.fs.Search(name, kReadOnly | kHidden | kSystem | kArchive))
    if ((entry.attributes & kDirectory) == 0) return true;
  return false;
}

int64_t FileSizeOf(Door& door, std::string_view name) {
  if (name.empty()) return -1;
  auto found = door.os.fs.Search(name, platform::attr::kAny);
  return found.empty() ? -1 : static_cast<int64_t>(found.front().size);
}

bool DirectoryExists(Door& door, std::string_view path) {
  std::string p(path);
  if (p.size() > 1 && IsSeparator(p.back())) p.pop_back();
  if (p.empty()) return false;
  using namespace platform::attr;
  if (!door.os.fs.Search(p, kDirectory | kReadOnly | kHidden | kArchive).empty()) return true;
  // A root ("\", "C:") has no entry in any directory, yet it exists.
  return !HasWildcard(p) && door.os.fs.IsDirectory(p);
}

uint16_t ReadFileAt(Door& door, std::string_view name, std::span<uint8_t> buffer,
                    uint32_t offset) {
  if (!FileExists(door, name)) return fileerr::kMissing;
  SharedFile file{std::string(name), {}, 1};
  if (!OpenShared(door, file, 1)) return door.files.lastFileError;
  uint16_t err = SeekError(door, file, offset);
  uint32_t got = 0;
  if (err == kOk && !ReadShared(door, file, buffer, got)) err = door.files.lastFileError;
  return CloseWith(door, file, err);
}

uint16_t ReadFileStart(Door& door, std::string_view name, std::span<uint8_t> buffer) {
  return ReadFileAt(door, name, buffer, 0);
}

uint16_t WriteFileAt(Door& door, std::string_view name, std::span<const uint8_t> data,
                     uint32_t offset) {
  SharedFile file;
  if (uint16_t err = OpenOrCreate(door, file, name); err != kOk) return err;
  uint16_t err = SeekError(door, file, offset);
  if (err == kOk && !data.empty() && !WriteShared(door, file, data))
    err = door.files.lastFileError;
  return CloseWith(door, file, err);
}

uint16_t WriteFileStart(Door& door, std::string_view name, std::span<const uint8_t> data) {
  return WriteFileAt(door, name, data, 0);
}

uint16_t ExtendFile(Door& door, std::string_view name, uint32_t size) {
  static constexpr std::array<uint8_t, kExtendPiece> kZeros{};
  SharedFile file;
  if (uint16_t err = OpenOrCreate(door, file, name); err != kOk) return err;
  uint64_t length = 0;
  uint16_t err = door.os.fs.Size(file.handle, length);
  if (err == kOk) err = door.os.fs.Seek(file.handle, length);
  while (err == kOk && length + kExtendPiece < size) {
    if (!WriteShared(door, file, kZeros)) err = door.files.lastFileError;
    length += kExtendPiece;
  }
  if (err == kOk && length < size) {
    const auto rest = static_cast<size_t>(size - length);
    if (!WriteShared(door, file, std::span(kZeros).first(rest))) err = door.files.lastFileError;
  }
  return CloseWith(door, file, err);
}

std::string TempFileName(Door& door, std::string_view directory) {
  std::string dir(directory);
  if (!dir.empty() && !IsSeparator(dir.back())) dir += '\\';
  std::set<std::string> used;
  for (const auto& entry : door.os.fs.Search(dir + "*", platform::attr::kAny))
    used.insert(util::UpperCase(entry.name));
  // The node number keeps two nodes writing into one area apart; ".TMP"
  // keeps the name out of the message numbering.
  const std::string prefix = "BRIM" + std::to_string(door.caller.node) + "_";
  for (int n = 0; n < kTempNames; ++n) {
    std::string name = prefix + std::to_string(n) + ".TMP";
    if (!used.contains(name)) return dir + name;
  }
  return {};
}

bool CopyFile(Door& door, std::string_view source, std::string_view target) {
  auto& fs = door.os.fs;
  // Creating the target would empty the source first.
  if (fs.HostPath(source) == fs.HostPath(target)) return false;
  platform::FileHandle in, out;
  if (fs.Open(source, platform::kModeRead, in) != kOk) return false;
  if (fs.Create(target, platform::kModeReadWrite, out) != kOk) {
    fs.Close(in);
    return false;
  }
  std::array<uint8_t, kCopyBuffer> buffer;
  uint16_t err = kOk;
  while (err == kOk) {
    size_t got = 0;
    err = fs.Read(in, buffer.data(), buffer.size(), got);
    if (err != kOk || got == 0) break;
    err = fs.Write(out, buffer.data(), got);
  }
  uint16_t inErr = fs.Close(in);
  uint16_t outErr = fs.Close(out);
  return err == kOk && inErr == kOk && outErr == kOk;
}

bool EraseFile(Door& door, std::string_view name) { return door.os.fs.Delete(name) == kOk; }

bool MakePath(Door& door, std::string_view directory) {
  std::string p(directory);
  if (p.empty() || !IsSeparator(p.back())) p += '\\';
  if (door.os.fs.IsDirectory(p)) return true;
  // Each prefix up to a separator, but never a bare drive such as "C:".
  for (size_t i = 1; i < p.size(); ++i)
    if (IsSeparator(p[i]) && p[i - 1] != ':') door.os.fs.MakeDir(p.substr(0, i));
  return door.os.fs.IsDirectory(p);
}

}  // namespace brim
