#include "bbs/bbs_file.h"

#include <algorithm>

#include "session/door_context.h"

namespace brim {

ReadModeScope::ReadModeScope(Door& door) : door_(door), saved_(door.files.openMode) {
  door.files.openMode = static_cast<uint16_t>(door.config.ReadMode);
}

ReadModeScope::~ReadModeScope() { door_.files.openMode = saved_; }

bool OpenBbsFile(Door& door, std::string_view name, platform::FileHandle& out) {
  for (int attempt = 0; attempt < kBbsOpenAttempts; ++attempt) {
    platform::FileHandle f;
    uint16_t err = door.os.fs.Open(name, static_cast<platform::OpenMode>(door.files.openMode), f);
    if (err == platform::fserr::kOk) {
      out = std::move(f);
      return true;
    }
  }
  return false;
}

size_t ReadUpTo(Door& door, platform::FileHandle& f, uint8_t* buf, size_t count) {
  size_t total = 0;
  while (total < count) {
    size_t got = 0;
    if (door.os.fs.Read(f, buf + total, count - total, got) != platform::fserr::kOk || got == 0)
      break;
    total += got;
  }
  return total;
}

std::string HeapString(const std::vector<uint8_t>& heap, size_t offset) {
  if (offset >= heap.size()) return {};
  auto begin = heap.begin() + static_cast<std::ptrdiff_t>(offset);
  return std::string(begin, std::find(begin, heap.end(), uint8_t{0}));
}

}  // namespace brim
