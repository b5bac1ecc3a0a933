// Helpers for the BBS-file tests: hand-built byte images, the door's trace
// and error log, and a door whose file system fails on request and records
// the open modes.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/platform.h"
#include "support/exit_code.h"
#include "support/faulty_file_system.h"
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

// A faulty file system that also records the open mode of every Open.
class RecordingFileSystem : public FaultyFileSystem {
 public:
  using FaultyFileSystem::FaultyFileSystem;
  std::vector<platform::OpenMode> modes;
  uint16_t Open(std::string_view name, platform::OpenMode mode,
                platform::FileHandle& out) override {
    modes.push_back(mode);
    return FaultyFileSystem::Open(name, mode, out);
  }
};

// A TestDoor whose door sees the files through a RecordingFileSystem.
using RecordingDoor = DoorOver<RecordingFileSystem>;

}  // namespace brim::test
