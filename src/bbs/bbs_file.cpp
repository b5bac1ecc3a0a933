#include "bbs/bbs_file.h"

#include <algorithm>

#include "util/error.h"

namespace brim {

bool OpenBbsFile(StoreEnv& env, platform::OpenMode readMode, std::string_view name,
                 platform::FileHandle& out) {
  return Retry(env.retry.bbsOpen, env.clock, [&] { return env.fs.Open(name, readMode, out); }) ==
         platform::fserr::kOk;
}

// The file system gives the whole count unless the file ends first.
size_t ReadUpTo(StoreEnv& env, platform::FileHandle& f, uint8_t* buf, size_t count) {
  size_t got = 0;
  Ignore(Error::File(env.fs.Read(f, buf, count, got)));  // what arrived before a failure counts
  return got;
}

std::string HeapString(const std::vector<uint8_t>& heap, size_t offset) {
  if (offset >= heap.size()) return {};
  auto begin = heap.begin() + static_cast<std::ptrdiff_t>(offset);
  return std::string(begin, std::find(begin, heap.end(), uint8_t{0}));
}

}  // namespace brim
