// Helpers for the BBS-file tests: hand-built byte images, the door's trace
// and error log, the exit code of an operation, and a file system that
// refuses to open chosen files a number of times.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/platform.h"
#include "support/test_door.h"

namespace brim::test {

// A byte image built field by field at explicit offsets; it grows as needed.
class Bytes {
 public:
  explicit Bytes(size_t size = 0) : b_(size, '\0') {}
  Bytes& U16(size_t at, uint16_t v);
  Bytes& U32(size_t at, uint32_t v);
  Bytes& Text(size_t at, std::string_view s);  // the bytes, no NUL added
  Bytes& Append(std::string_view s);
  size_t size() const { return b_.size(); }
  const std::string& str() const { return b_; }

 private:
  std::string b_;
};

// Turns on the debug trace of a door (debug.txt in its current directory).
void StartTrace(Door& door);
// The lines of debug.txt so far.
std::vector<std::string> TraceLines(const TestDoor& t);
// The text of ERROR.LOG; empty when there is none.
std::string ErrorLogText(const TestDoor& t);
// Runs the operation; the code it ended the program with, or -1.
int ExitCode(const std::function<void()>& run);

// Forwards to another file system, but fails Open of each name containing
// `match` (with kAccessDenied) the first `failures` times, and records the
// open mode of every Open.
class FlakyFileSystem : public platform::FileSystem {
 public:
  explicit FlakyFileSystem(platform::FileSystem& real) : real_(real) {}

  std::string match;
  int failures = 0;
  std::map<std::string, int, std::less<>> refused;  // by name
  std::vector<platform::OpenMode> modes;

  void SetDrives(std::map<char, std::string> d) override { real_.SetDrives(std::move(d)); }
  std::string HostPath(std::string_view n) const override { return real_.HostPath(n); }
  std::string CurrentDir() const override { return real_.CurrentDir(); }
  uint16_t ChangeDir(std::string_view d) override { return real_.ChangeDir(d); }
  uint16_t MakeDir(std::string_view d) override { return real_.MakeDir(d); }
  bool IsDirectory(std::string_view p) const override { return real_.IsDirectory(p); }
  uint16_t Open(std::string_view name, platform::OpenMode mode,
                platform::FileHandle& out) override;
  uint16_t Create(std::string_view n, platform::OpenMode m, platform::FileHandle& o) override {
    return real_.Create(n, m, o);
  }
  uint16_t OpenAppend(std::string_view n, platform::FileHandle& o) override {
    return real_.OpenAppend(n, o);
  }
  uint16_t Read(platform::FileHandle& f, void* b, size_t c, size_t& g) override {
    return real_.Read(f, b, c, g);
  }
  uint16_t Write(platform::FileHandle& f, const void* b, size_t c) override {
    return real_.Write(f, b, c);
  }
  uint16_t Seek(platform::FileHandle& f, uint64_t p) override { return real_.Seek(f, p); }
  uint16_t Tell(platform::FileHandle& f, uint64_t& p) override { return real_.Tell(f, p); }
  uint16_t Size(platform::FileHandle& f, uint64_t& s) override { return real_.Size(f, s); }
  uint16_t Truncate(platform::FileHandle& f, uint64_t s) override { return real_.Truncate(f, s); }
  uint16_t Close(platform::FileHandle& f) override { return real_.Close(f); }
  uint16_t LockRegion(platform::FileHandle& f, uint64_t o, uint64_t l) override {
    return real_.LockRegion(f, o, l);
  }
  uint16_t UnlockRegion(platform::FileHandle& f, uint64_t o, uint64_t l) override {
    return real_.UnlockRegion(f, o, l);
  }
  uint16_t Delete(std::string_view n) override { return real_.Delete(n); }
  uint16_t Rename(std::string_view a, std::string_view b) override { return real_.Rename(a, b); }
  uint16_t RenameNoReplace(std::string_view a, std::string_view b) override {
    return real_.RenameNoReplace(a, b);
  }
  std::vector<platform::DirEntry> Search(std::string_view p, uint8_t m) const override {
    return real_.Search(p, m);
  }
  uint16_t FreeSpace(uint64_t& b) const override { return real_.FreeSpace(b); }

 private:
  platform::FileSystem& real_;
};

// A TestDoor whose door sees the files through a FlakyFileSystem.
struct FlakyDoor {
  FlakyDoor();
  TestDoor t;
  FlakyFileSystem fs{*t.fs};
  platform::Platform services;
  Door door;
};

}  // namespace brim::test
