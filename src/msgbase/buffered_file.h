// BufferedFile: one buffered window over one shared file, for random access
// in small pieces (the Fido store reads and patches message files through
// a 4000-byte window).
//
// Writes collect in the window and reach the file when the window moves,
// on Fill, Flush or Close. Writing past the end grows the window over the
// new bytes; a gap left by seeking past the end reads as zeros. The file
// is opened read-write, deny-none (or the mode given) through the shared
// file layer; every operation gives its Error. A failed
// write keeps the window's bytes: Close reports the failure, and the
// object closes its handle when destroyed whatever happened.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "msgbase/file_access.h"

namespace brim {

class BufferedFile {
 public:
  BufferedFile(StoreEnv& env, uint32_t windowSize);
  ~BufferedFile();
  BufferedFile(const BufferedFile&) = delete;
  BufferedFile& operator=(const BufferedFile&) = delete;

  // Opens `name`, creating it empty when it does not exist; closes the file
  // open before (and fails if that close fails).
  Error Open(std::string_view name, platform::OpenMode mode = platform::kModeReadWrite);
  // Open, but only a file that exists.
  Error OpenIfExists(std::string_view name, platform::OpenMode mode = platform::kModeReadWrite);
  // Writes what is pending, then closes; false (and still open) when the
  // pending bytes could not be written.
  Error Close();
  // Reads up to buffer.size() bytes at the position; stops at the end.
  Error Read(std::span<uint8_t> buffer, uint32_t& countRead);
  Error Write(std::span<const uint8_t> data);
  Error Seek(uint32_t position);
  Error Flush();
  Error Fill();
  // The file's size on disk; -1 when it cannot be had.
  int64_t RawSize();
  uint32_t Position() const { return position_; }
  bool IsOpen() const { return open_; }

 private:
  void GrowWindow(uint32_t count);

  StoreEnv& env_;
  SharedFile file_;
  std::vector<uint8_t> window_;
  uint32_t windowStart_ = 0;
  uint32_t windowCount_ = 0;
  uint32_t knownSize_ = 0;
  uint32_t position_ = 0;
  bool dirty_ = false;
  bool open_ = false;
};

}  // namespace brim
