#include "msgbase/buffered_file.h"

#include <algorithm>
#include <cstring>

#include "session/door_context.h"

namespace brim {

BufferedFile::BufferedFile(Door& door, uint32_t windowSize)
    : door_(door), window_(std::max<uint32_t>(windowSize, 1)) {}

BufferedFile::~BufferedFile() {
  if (open_) Close();
}

bool BufferedFile::Open(std::string_view name, platform::OpenMode mode) {
  if (open_ && !Close()) return false;
  if (!FileExists(door_, name) && WriteFileStart(door_, name, {}) != 0) return false;
  file_.name = std::string(name);
  if (!OpenShared(door_, file_, 1, mode)) return false;
  const int64_t size = RawSize();
  if (size < 0) {
    CloseQuiet(door_, file_);
    return false;
  }
  open_ = true;
  position_ = windowStart_ = windowCount_ = 0;
  dirty_ = false;
  knownSize_ = static_cast<uint32_t>(size);
  return true;
}

bool BufferedFile::OpenIfExists(std::string_view name, platform::OpenMode mode) {
  return FileExists(door_, name) && Open(name, mode);
}

bool BufferedFile::Close() {
  if (!open_) return true;
  if (dirty_ && !Flush()) return false;
  const uint16_t err = door_.os.fs.Close(file_.handle);
  open_ = file_.handle.IsOpen();
  return err == 0;
}

bool BufferedFile::Seek(uint32_t p) {
  const uint64_t start = windowStart_;
  if (windowCount_ > 0 && p >= start && p < start + windowCount_) {
    position_ = p;
    return true;
  }
  // Past the end of the file the window can simply grow, but only once it
  // holds everything of the file up to that end: growing an unfilled window
  // would write stale bytes over the file.
  if (p >= start && p + 1 < start + window_.size() && p >= knownSize_ &&
      start + windowCount_ >= knownSize_) {
    position_ = p;
    if (windowCount_ < p - start) GrowWindow(static_cast<uint32_t>(p - start));
    return true;
  }
  // A window whose bytes could not be written stays, so nothing is lost.
  if (dirty_ && windowCount_ > 0 && !Flush()) return false;
  windowStart_ = position_ = p;
  windowCount_ = 0;
  return true;
}

bool BufferedFile::Fill() {
  if (dirty_ && !Flush()) return false;
  const int64_t raw = RawSize();
  if (raw < 0) return false;
  // Another program cut the file short; believing the old size would have
  // Read and Write wait for bytes that are not there.
  if (raw < knownSize_) knownSize_ = static_cast<uint32_t>(raw);
  if (!SeekTo(door_, file_, windowStart_)) return false;
  if (raw <= windowStart_) {
    windowCount_ = 0;
    return true;
  }
  uint32_t got = 0;
  const bool ok = ReadShared(door_, file_, window_, got);
  windowCount_ = got;
  return ok;
}

bool BufferedFile::Flush() {
  if (!open_ || !SeekTo(door_, file_, windowStart_)) return false;
  if (!WriteShared(door_, file_, std::span(window_).first(windowCount_))) return false;
  knownSize_ = std::max(knownSize_, windowStart_ + windowCount_);
  dirty_ = false;
  return true;
}

bool BufferedFile::Read(std::span<uint8_t> buffer, uint32_t& countRead) {
  countRead = 0;
  if (!open_ || !Seek(position_)) return false;
  while (countRead < buffer.size()) {
    if (windowCount_ == 0 && !Fill()) return false;
    const uint64_t end = uint64_t{windowStart_} + windowCount_;
    const uint32_t available = position_ < end ? static_cast<uint32_t>(end - position_) : 0;
    const uint32_t n = std::min(static_cast<uint32_t>(buffer.size()) - countRead, available);
    std::memcpy(buffer.data() + countRead, window_.data() + (position_ - windowStart_), n);
    countRead += n;
    if (!Seek(position_ + n)) return false;
    if (position_ >= knownSize_ || n == 0) break;
  }
  return true;
}

bool BufferedFile::Write(std::span<const uint8_t> data) {
  if (!open_) return false;
  const uint32_t size = static_cast<uint32_t>(window_.size());
  size_t done = 0;
  while (done < data.size()) {
    const uint64_t remaining = data.size() - done;
    if (position_ >= knownSize_) {
      const uint64_t cover = std::min<uint64_t>(size, position_ - windowStart_ + remaining);
      if (cover > windowCount_) GrowWindow(static_cast<uint32_t>(cover));
    }
    const uint64_t end = uint64_t{windowStart_} + windowCount_;
    const uint32_t n =
        position_ < end ? static_cast<uint32_t>(std::min(remaining, end - position_)) : 0;
    if (n > 0) {
      std::memcpy(window_.data() + (position_ - windowStart_), data.data() + done, n);
      dirty_ = true;
      done += n;
    }
    if (!Seek(position_ + n)) return false;
    if (windowCount_ == 0 && done < data.size()) {
      // A piece that covers the whole window needs nothing from the file.
      if (data.size() - done < size) {
        if (!Fill()) return false;
      } else {
        windowCount_ = size;
      }
    }
  }
  return true;
}

int64_t BufferedFile::RawSize() {
  uint64_t size = 0;
  if (door_.os.fs.Size(file_.handle, size) != 0) return -1;
  return static_cast<int64_t>(size);
}

void BufferedFile::GrowWindow(uint32_t count) {
  // Bytes past the end of the file that nobody wrote read as zeros, as a
  // hole in the file would, never as leftovers of an earlier window.
  std::fill(window_.begin() + windowCount_, window_.begin() + count, uint8_t{0});
  windowCount_ = count;
}

}  // namespace brim
