// What the benchmarks share: a temporary directory of their own, and the
// read loop of a packet writer over a whole message base.
#pragma once

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "msgbase/message_base.h"

namespace brim::bench {

// A directory under the system's temporary one, removed with everything in
// it at the end.
class BenchDir {
 public:
  explicit BenchDir(const std::string& prefix = "brim-bench") {
    std::string tmpl = (std::filesystem::temp_directory_path() / (prefix + "-XXXXXX")).string();
    if (mkdtemp(tmpl.data()) == nullptr) std::abort();
    path_ = tmpl;
  }
  ~BenchDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  BenchDir(const BenchDir&) = delete;
  BenchDir& operator=(const BenchDir&) = delete;

  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

struct ReadCounts {
  int64_t messages = 0;
  int64_t lines = 0;
};

// Reads every message of an open base as a packet writer does: the header
// and its origin, then the text line by line, `width` wide.
inline ReadCounts ReadEveryMessage(MessageBase& base, uint16_t width) {
  ReadCounts n;
  for (base.SeekFrom(1); base.AtMessage(); base.SeekNext()) {
    base.ReadHeader();
    benchmark::DoNotOptimize(base.FromName());
    benchmark::DoNotOptimize(base.ToName());
    benchmark::DoNotOptimize(base.Subject());
    benchmark::DoNotOptimize(base.DateText());
    NetAddress orig;
    base.OrigAddress(orig);
    benchmark::DoNotOptimize(orig);
    base.RewindText();
    while (!base.TextEnded()) {
      benchmark::DoNotOptimize(base.ReadLine(width));
      ++n.lines;
    }
    ++n.messages;
  }
  return n;
}

}  // namespace brim::bench
