/*
 * Wraps the store's file-system interface for message-base files: opening, reading and writing in
 * whole records with retries while another process holds the file, byte-range locks, existence and
 * size tests by directory search, and by-name helpers that open or create, seek, act and close.
 * Those helpers return the first error, and a close error only when nothing failed before it. Also
 * picks free temporary names, copies and erases files and makes directory paths.
 */
#include "msgbase/file_access.h"

#include <array>
#include <set>
#include <string>

#include "platform/file_links.h"
#include "util/strings.h"

namespace brim {
namespace {

using platform::fserr::kOk;

constexpr uint32_t kExtendPiece = 8000;
constexpr size_t kCopyBuffer = 8192;
constexpr int kTempNames = 10000;

// Sharing violations clear up as soon as the other process is done with
// the file.
template <typename Op>
Error RetryWhileDenied(StoreEnv& env, Op op) {
  // Each call is repeated under the env.retry.share policy and clock, and its final result code
  // becomes a file Error.
  return Error::File(Retry(env.retry.share, env.clock, op));
}

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

bool HasWildcard(std::string_view name) {
  return name.find_first_of("?*") != std::string_view::npos;
}


// The first step of every write by name: open the file, or create it.
Error OpenOrCreate(StoreEnv& env, SharedFile& file, std::string_view name) {
  // A missing file is created; an existing one is opened with one-byte records.
  if (!FileExists(env, name)) return CreateFile(env, file, name);
  file.name = std::string(name);
  return OpenShared(env, file, 1);
}

// A close can report a write that never reached the disk, so callers that
// wrote keep its error.
Error CloseWith(StoreEnv& env, SharedFile& file, Error err) {
  const Error closeErr = Error::File(env.fs.Close(file.handle));
  return err.ok() ? closeErr : err;
}

}  // namespace

Error OpenShared(StoreEnv& env, SharedFile& file, uint32_t recordSize, platform::OpenMode mode) {
  if (file.handle.IsOpen()) Ignore(Error::File(env.fs.Close(file.handle)));
  // A record size of 0 is taken as 1, so the divisions in ReadShared and WriteShared never divide
  // by zero.
  file.recordSize = recordSize == 0 ? 1 : recordSize;
  return RetryWhileDenied(env, [&] { return env.fs.Open(file.name, mode, file.handle); });
}

// The file system gives the whole count unless the file ends first.
Error ReadShared(StoreEnv& env, SharedFile& file, std::span<uint8_t> buffer, uint32_t& countRead) {
  // Only whole records are asked for and counted: a 100-byte buffer with 30-byte records reads 90
  // bytes, and 60 bytes read give a count of 2.
  const size_t bytes = buffer.size() / file.recordSize * file.recordSize;
  size_t got = 0;
  const Error err =
      RetryWhileDenied(env, [&] { return env.fs.Read(file.handle, buffer.data(), bytes, got); });
  countRead = static_cast<uint32_t>(got / file.recordSize);
  return err;
}

Error WriteShared(StoreEnv& env, SharedFile& file, std::span<const uint8_t> data) {
  const size_t bytes = data.size() / file.recordSize * file.recordSize;
  return RetryWhileDenied(env, [&] { return env.fs.Write(file.handle, data.data(), bytes); });
}

Error CreateFile(StoreEnv& env, SharedFile& file, std::string_view name) {
  if (file.handle.IsOpen()) Ignore(Error::File(env.fs.Close(file.handle)));
  file.name = std::string(name);
  file.recordSize = 1;
  return Error::File(env.fs.Create(file.name, platform::kModeReadWrite, file.handle));
}

// A link put there after the removal makes the create fail rather than
// write where it points.
Error CreateOwnFile(StoreEnv& env, SharedFile& file, std::string_view name) {
  platform::RemoveLink(env.fs, name);
  if (file.handle.IsOpen()) Ignore(Error::File(env.fs.Close(file.handle)));
  file.name = std::string(name);
  file.recordSize = 1;
  return Error::File(
      env.fs.Create(file.name, platform::kModeReadWrite | platform::kNoFollow, file.handle));
}

void CloseQuiet(StoreEnv& env, SharedFile& file) {
  if (file.handle.IsOpen()) Ignore(Error::File(env.fs.Close(file.handle)));
}

Error SeekTo(StoreEnv& env, SharedFile& file, uint32_t position) {
  // Positions are in records and multiplied in 64 bits: record 3 of 190 bytes seeks to byte 570.
  return Error::File(env.fs.Seek(file.handle, uint64_t{position} * file.recordSize));
}

Error LockRegion(StoreEnv& env, SharedFile& file, uint32_t offset, uint32_t length) {
  const uint16_t result = Retry(env.retry.lock, env.clock, [&] {
    const uint16_t r = env.fs.LockRegion(file.handle, offset, length);
    if (r != kOk) env.diagnostics.Sysop("Unable to lock file " + std::to_string(r));
    return r;
  });
  // Each failed try is logged for the sysop; a final kNoLocks result is reported as success, so
  // the caller carries on without the lock.
  return Error::File(result == platform::fserr::kNoLocks ? kOk : result);
}

Error UnlockRegion(StoreEnv& env, SharedFile& file, uint32_t offset, uint32_t length) {
  const uint16_t result = env.fs.UnlockRegion(file.handle, offset, length);
  if (result != kOk) env.diagnostics.Sysop("Unable to UNLOCK file " + std::to_string(result));
  return Error::File(result);
}

bool FileExists(StoreEnv& env, std::string_view name) {
  // Empty names, wildcards and a trailing separator answer false; read-only, hidden, system and
  // archive files are found, and a directory match does not count.
  if (name.empty() || HasWildcard(name) || IsSeparator(name.back())) return false;
  using namespace platform::attr;
  for (const auto& entry : env.fs.Search(name, kReadOnly | kHidden | kSystem | kArchive))
    if ((entry.attributes & kDirectory) == 0) return true;
  return false;
}

int64_t FileSizeOf(StoreEnv& env, std::string_view name) {
  if (name.empty()) return -1;
  auto found = env.fs.Search(name, platform::attr::kAny);
  return found.empty() ? -1 : static_cast<int64_t>(found.front().size);
}

bool DirectoryExists(StoreEnv& env, std::string_view path) {
  std::string p(path);
  // A trailing separator is dropped unless it is the whole path, so "\" stays the root.
  if (p.size() > 1 && IsSeparator(p.back())) p.pop_back();
  if (p.empty()) return false;
  using namespace platform::attr;
  if (!env.fs.Search(p, kDirectory | kReadOnly | kHidden | kArchive).empty()) return true;
  // A root ("\", "C:") has no entry in any directory, yet it exists.
  return !HasWildcard(p) && env.fs.IsDirectory(p);
}

Error ReadFileAt(StoreEnv& env, std::string_view name, std::span<uint8_t> buffer,
                 uint32_t offset) {
  // A missing file fails with kMissing before any open; the number of bytes read is not passed
  // back.
  if (!FileExists(env, name)) return fileerr::kMissing;
  SharedFile file{std::string(name), {}, 1};
  if (Error err = OpenShared(env, file, 1); !err.ok()) return err;
  Error err = SeekTo(env, file, offset);
  uint32_t got = 0;
  if (err.ok()) err = ReadShared(env, file, buffer, got);
  return CloseWith(env, file, err);
}

Error ReadFileStart(StoreEnv& env, std::string_view name, std::span<uint8_t> buffer) {
  return ReadFileAt(env, name, buffer, 0);
}

Error WriteFileAt(StoreEnv& env, std::string_view name, std::span<const uint8_t> data,
                  uint32_t offset) {
  SharedFile file;
  if (Error err = OpenOrCreate(env, file, name); !err.ok()) return err;
  Error err = SeekTo(env, file, offset);
  // With empty data the file is still created if missing, and nothing is written.
  if (err.ok() && !data.empty()) err = WriteShared(env, file, data);
  return CloseWith(env, file, err);
}

Error WriteFileStart(StoreEnv& env, std::string_view name, std::span<const uint8_t> data) {
  return WriteFileAt(env, name, data, 0);
}

Error ExtendFile(StoreEnv& env, std::string_view name, uint32_t size) {
  static constexpr std::array<uint8_t, kExtendPiece> kZeros{};
  SharedFile file;
  if (Error err = OpenOrCreate(env, file, name); !err.ok()) return err;
  uint64_t length = 0;
  Error err = Error::File(env.fs.Size(file.handle, length));
  if (err.ok()) err = Error::File(env.fs.Seek(file.handle, length));
  // Zeros are appended in 8000-byte pieces, then one short piece: growing from 0 to 20000 writes
  // 8000, 8000, then 4000. A file already at least size long is left unchanged.
  while (err.ok() && length + kExtendPiece < size) {
    err = WriteShared(env, file, kZeros);
    length += kExtendPiece;
  }
  if (err.ok() && length < size)
    err = WriteShared(env, file, std::span(kZeros).first(static_cast<size_t>(size - length)));
  return CloseWith(env, file, err);
}

std::string TempFileName(StoreEnv& env, std::string_view directory) {
  std::string dir(directory);
  if (!dir.empty() && !IsSeparator(dir.back())) dir += '\\';
  std::set<std::string> used;
  // Existing names are upper-cased so the check matches any case; node 3 tries BRIM3_0.TMP,
  // BRIM3_1.TMP and so on, and an empty result means all 10000 are taken.
  for (const auto& entry : env.fs.Search(dir + "*", platform::attr::kAny))
    used.insert(util::UpperCase(entry.name));
  // The node number keeps two nodes writing into one area apart; ".TMP"
  // keeps the name out of the message numbering.
  const std::string prefix = "BRIM" + std::to_string(env.node) + "_";
  for (int n = 0; n < kTempNames; ++n) {
    std::string name = prefix + std::to_string(n) + ".TMP";
    if (!used.contains(name)) return dir + name;
  }
  return {};
}

bool CopyFile(StoreEnv& env, std::string_view source, std::string_view target) {
  auto& fs = env.fs;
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
    // The loop ends at a read error, a zero-byte read at the end, or a failed write; both handles
    // are closed either way, and any error makes the copy false.
    if (err != kOk || got == 0) break;
    err = fs.Write(out, buffer.data(), got);
  }
  uint16_t inErr = fs.Close(in);
  uint16_t outErr = fs.Close(out);
  return err == kOk && inErr == kOk && outErr == kOk;
}

bool EraseFile(StoreEnv& env, std::string_view name) { return env.fs.Delete(name) == kOk; }

bool MakePath(StoreEnv& env, std::string_view directory) {
  std::string p(directory);
  // A separator is appended so the last component is made too: "C:\A\B" becomes "C:\A\B\", and the
  // loop makes "C:\A" then "C:\A\B".
  if (p.empty() || !IsSeparator(p.back())) p += '\\';
  if (env.fs.IsDirectory(p)) return true;
  // Each prefix up to a separator, but never a bare drive such as "C:".
  for (size_t i = 1; i < p.size(); ++i)
    if (IsSeparator(p[i]) && p[i - 1] != ':') env.fs.MakeDir(p.substr(0, i));
  // MakeDir failures such as an existing prefix are ignored; only this final test decides.
  return env.fs.IsDirectory(p);
}

}  // namespace brim
