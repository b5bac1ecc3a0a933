// A file system that passes everything to a real one, except the faults a
// test asks for: a full disk, a failing Nth write, sharing violations on
// the next calls, failing closes, a file system without locks. It also
// counts opens and writes and records the directories it was asked to make,
// so a test can prove what was (not) touched.
#pragma once

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "msgbase/store_env.h"
#include "platform/file_system.h"
#include "platform/platform.h"
#include "support/test_door.h"

namespace brim::test {

class FaultyFileSystem : public platform::FileSystem {
 public:
  explicit FaultyFileSystem(platform::FileSystem& inner) : inner_(inner) {}

  // Bytes that still fit on the disk; a write beyond them writes what fits
  // and fails with 112, as a full disk does.
  std::optional<uint64_t> bytesFree;
  // The write with this number (1-based) and every later one fail, writing
  // nothing; 0 never.
  int failFromWrite = 0;
  // Only the write with this number (1-based) fails, writing nothing; 0 never.
  int failOnlyWrite = 0;
  uint16_t writeError = platform::fserr::kDiskFull;
  // The next this-many opens, creates, reads and writes fail with 5.
  int denyNext = 0;
  // Closes still close, but report this error.
  uint16_t closeError = 0;
  std::optional<uint16_t> lockResult;
  std::optional<uint16_t> unlockResult;

  int opens = 0;
  int writes = 0;
  std::vector<std::string> madeDirs;

  void SetDrives(std::map<char, std::string> drives) override {
    inner_.SetDrives(std::move(drives));
  }
  std::string HostPath(std::string_view name) const override { return inner_.HostPath(name); }
  std::string CurrentDir() const override { return inner_.CurrentDir(); }
  uint16_t ChangeDir(std::string_view dir) override { return inner_.ChangeDir(dir); }
  uint16_t MakeDir(std::string_view dir) override {
    madeDirs.emplace_back(dir);
    return inner_.MakeDir(dir);
  }
  bool IsDirectory(std::string_view path) const override { return inner_.IsDirectory(path); }

  uint16_t Open(std::string_view name, platform::OpenMode mode,
                platform::FileHandle& out) override {
    ++opens;
    if (Denied()) return platform::fserr::kAccessDenied;
    return inner_.Open(name, mode, out);
  }
  uint16_t Create(std::string_view name, platform::OpenMode mode,
                  platform::FileHandle& out) override {
    ++opens;
    if (Denied()) return platform::fserr::kAccessDenied;
    return inner_.Create(name, mode, out);
  }
  uint16_t OpenAppend(std::string_view name, platform::FileHandle& out) override {
    ++opens;
    return inner_.OpenAppend(name, out);
  }

  uint16_t Read(platform::FileHandle& f, void* buf, size_t count, size_t& got) override {
    if (Denied()) return platform::fserr::kAccessDenied;
    return inner_.Read(f, buf, count, got);
  }
  uint16_t Write(platform::FileHandle& f, const void* buf, size_t count) override {
    ++writes;
    if (Denied()) return platform::fserr::kAccessDenied;
    if (failFromWrite > 0 && writes >= failFromWrite) return writeError;
    if (writes == failOnlyWrite) return writeError;
    if (bytesFree && count > *bytesFree) {
      const size_t fits = static_cast<size_t>(*bytesFree);
      if (fits > 0) inner_.Write(f, buf, fits);
      *bytesFree = 0;
      return platform::fserr::kDiskFull;
    }
    if (bytesFree) *bytesFree -= count;
    return inner_.Write(f, buf, count);
  }
  uint16_t Seek(platform::FileHandle& f, uint64_t pos) override { return inner_.Seek(f, pos); }
  uint16_t Tell(platform::FileHandle& f, uint64_t& pos) override { return inner_.Tell(f, pos); }
  uint16_t Size(platform::FileHandle& f, uint64_t& size) override {
    return inner_.Size(f, size);
  }
  uint16_t Truncate(platform::FileHandle& f, uint64_t size) override {
    return inner_.Truncate(f, size);
  }
  uint16_t Close(platform::FileHandle& f) override {
    uint16_t err = inner_.Close(f);
    return closeError != 0 ? closeError : err;
  }

  uint16_t LockRegion(platform::FileHandle& f, uint64_t offset, uint64_t length) override {
    return lockResult ? *lockResult : inner_.LockRegion(f, offset, length);
  }
  uint16_t UnlockRegion(platform::FileHandle& f, uint64_t offset, uint64_t length) override {
    return unlockResult ? *unlockResult : inner_.UnlockRegion(f, offset, length);
  }

  uint16_t Delete(std::string_view name) override { return inner_.Delete(name); }
  uint16_t Rename(std::string_view from, std::string_view to) override {
    return inner_.Rename(from, to);
  }
  uint16_t RenameNoReplace(std::string_view from, std::string_view to) override {
    return inner_.RenameNoReplace(from, to);
  }
  std::vector<platform::DirEntry> Search(std::string_view pattern,
                                         uint8_t attrMask) const override {
    return inner_.Search(pattern, attrMask);
  }
  uint16_t FreeSpace(uint64_t& bytes) const override {
    uint16_t err = inner_.FreeSpace(bytes);
    if (bytesFree) bytes = std::min(bytes, *bytesFree);
    return err;
  }

 private:
  bool Denied() {
    if (denyNext <= 0) return false;
    --denyNext;
    return true;
  }

  platform::FileSystem& inner_;
};

// A TestDoor whose door works through a file system FS over the host one
// (FaultyFileSystem or one derived from it); the other services stay the
// test door's.
template <typename FS>
struct DoorOver {
  DoorOver() { door.caller.localMode = true; }

  TestDoor base;
  FS fs{*base.fs};
  platform::Platform services{fs, base.clock, base.console, *base.processes, base.env, base.services.openPort};
  Door door{services};
};

using FaultyDoor = DoorOver<FaultyFileSystem>;

// The stores' environment alone, without a door, on a faulty file system
// over a temporary directory.
struct FaultyStore : TestDirectory {
  std::unique_ptr<platform::FileSystem> host{platform::MakeHostFileSystem(dir.path())};
  FaultyFileSystem fs{*host};
  platform::FakeClock clock{2000, 3, 5, 12, 0, 0};
  SilentDiagnostics diagnostics;
  StoreEnv env{fs, clock, diagnostics};
};

}  // namespace brim::test
