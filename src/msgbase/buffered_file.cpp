#include "msgbase/buffered_file.h"

#include <algorithm>
#include <cstring>


namespace brim {

BufferedFile::BufferedFile(StoreEnv& env, uint32_t windowSize)
    : env_(env), window_(std::max<uint32_t>(windowSize, 1)) {}

BufferedFile::~BufferedFile() {
  if (open_) Ignore(Close());
}

Error BufferedFile::Open(std::string_view name, platform::OpenMode mode) {
  if (open_) RETURN_IF_ERROR(Close());
  if (!FileExists(env_, name)) RETURN_IF_ERROR(WriteFileStart(env_, name, {}));
  file_.name = std::string(name);
  RETURN_IF_ERROR(OpenShared(env_, file_, 1, mode));
  uint64_t size = 0;
  if (Error err = Error::File(env_.fs.Size(file_.handle, size)); !err.ok()) {
    CloseQuiet(env_, file_);
    return err;
  }
  open_ = true;
  position_ = windowStart_ = windowCount_ = 0;
  dirty_ = false;
  knownSize_ = static_cast<uint32_t>(size);
  return {};
}

Error BufferedFile::OpenIfExists(std::string_view name, platform::OpenMode mode) {
  return FileExists(env_, name) ? Open(name, mode) : fileerr::kMissing;
}

Error BufferedFile::Close() {
  if (!open_) return {};
  if (dirty_) RETURN_IF_ERROR(Flush());
  const Error err = Error::File(env_.fs.Close(file_.handle));
  open_ = file_.handle.IsOpen();
  return err;
}

Error BufferedFile::Seek(uint32_t p) {
  const uint64_t start = windowStart_;
  if (windowCount_ > 0 && p >= start && p < start + windowCount_) {
    position_ = p;
    return {};
  }
  // Past the end of the file the window can simply grow, but only once it
  // holds everything of the file up to that end: growing an unfilled window
  // would write stale bytes over the file.
  if (p >= start && p + 1 < start + window_.size() && p >= knownSize_ &&
      start + windowCount_ >= knownSize_) {
    position_ = p;
    if (windowCount_ < p - start) GrowWindow(static_cast<uint32_t>(p - start));
    return {};
  }
  // A window whose bytes could not be written stays, so nothing is lost.
  if (dirty_ && windowCount_ > 0) RETURN_IF_ERROR(Flush());
  windowStart_ = position_ = p;
  windowCount_ = 0;
  return {};
}

Error BufferedFile::Fill() {
  if (dirty_) RETURN_IF_ERROR(Flush());
  uint64_t size = 0;
  RETURN_IF_ERROR(Error::File(env_.fs.Size(file_.handle, size)));
  const auto raw = static_cast<int64_t>(size);
  // Another program cut the file short; believing the old size would have
  // Read and Write wait for bytes that are not there.
  if (raw < knownSize_) knownSize_ = static_cast<uint32_t>(raw);
  RETURN_IF_ERROR(SeekTo(env_, file_, windowStart_));
  if (raw <= windowStart_) {
    windowCount_ = 0;
    return {};
  }
  uint32_t got = 0;
  const Error err = ReadShared(env_, file_, window_, got);
  windowCount_ = got;
  return err;
}

Error BufferedFile::Flush() {
  if (!open_) return fileerr::kNotOpen;
  RETURN_IF_ERROR(SeekTo(env_, file_, windowStart_));
  RETURN_IF_ERROR(WriteShared(env_, file_, std::span(window_).first(windowCount_)));
  knownSize_ = std::max(knownSize_, windowStart_ + windowCount_);
  dirty_ = false;
  return {};
}

Error BufferedFile::Read(std::span<uint8_t> buffer, uint32_t& countRead) {
  countRead = 0;
  if (!open_) return fileerr::kNotOpen;
  RETURN_IF_ERROR(Seek(position_));
  while (countRead < buffer.size()) {
    if (windowCount_ == 0) RETURN_IF_ERROR(Fill());
    const uint64_t end = uint64_t{windowStart_} + windowCount_;
    const uint32_t available = position_ < end ? static_cast<uint32_t>(end - position_) : 0;
    const uint32_t n = std::min(static_cast<uint32_t>(buffer.size()) - countRead, available);
    std::memcpy(buffer.data() + countRead, window_.data() + (position_ - windowStart_), n);
    countRead += n;
    RETURN_IF_ERROR(Seek(position_ + n));
    if (position_ >= knownSize_ || n == 0) break;
  }
  return {};
}

Error BufferedFile::Write(std::span<const uint8_t> data) {
  if (!open_) return fileerr::kNotOpen;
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
    RETURN_IF_ERROR(Seek(position_ + n));
    if (windowCount_ == 0 && done < data.size()) {
      // A piece that covers the whole window needs nothing from the file.
      if (data.size() - done < size)
        RETURN_IF_ERROR(Fill());
      else
        windowCount_ = size;
    }
  }
  return {};
}

int64_t BufferedFile::RawSize() {
  uint64_t size = 0;
  if (env_.fs.Size(file_.handle, size) != 0) return -1;
  return static_cast<int64_t>(size);
}

void BufferedFile::GrowWindow(uint32_t count) {
  // Bytes past the end of the file that nobody wrote read as zeros, as a
  // hole in the file would, never as leftovers of an earlier window.
  std::fill(window_.begin() + windowCount_, window_.begin() + count, uint8_t{0});
  windowCount_ = count;
}

}  // namespace brim
