// Name lookup in a Fido directory of 10,000 message files.
#include <stdlib.h>

#include <benchmark/benchmark.h>

#include <cctype>
#include <filesystem>
#include <fstream>

#include "platform/file_system.h"

namespace {

struct FidoDir {
  FidoDir() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "brim-bench-XXXXXX").string();
    path = mkdtemp(tmpl.data());
    for (int i = 1; i <= 10000; ++i) std::ofstream(path + "/" + std::to_string(i) + ".msg");
    fs = brim::platform::MakeHostFileSystem(path);
  }
  ~FidoDir() { std::filesystem::remove_all(path); }
  std::string path;
  std::unique_ptr<brim::platform::FileSystem> fs;
};

FidoDir& Dir() {
  static FidoDir dir;
  return dir;
}

// A Squish message directory of 2,000 bases (6,000 files), named as the
// door's own CreateBase leaves them from a lower-case area path
// ("gen0007.SQD"), and its all-lower-case twin: a lookup of the mixed
// spelling is measured against the same lookup in the twin.
struct SquishDir {
  explicit SquishDir(bool mixed) {
    std::string tmpl = (std::filesystem::temp_directory_path() / "brim-bench-XXXXXX").string();
    path = mkdtemp(tmpl.data());
    for (int i = 0; i < 2000; ++i)
      for (const char* ext : {".SQD", ".SQI", ".SQL"}) {
        std::string e = ext;
        if (!mixed)
          for (char& c : e) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        std::ofstream(path + "/" + Base(i) + e);
      }
    fs = brim::platform::MakeHostFileSystem(path);
  }
  ~SquishDir() { std::filesystem::remove_all(path); }
  static std::string Base(int i) {
    std::string n = std::to_string(i);
    return "gen" + std::string(4 - n.size(), '0') + n;
  }
  std::string path;
  std::unique_ptr<brim::platform::FileSystem> fs;
};

// The door opens B + ".Sqd" and B + ".Sql": neither all upper nor all lower.
void LookUpSquishFiles(benchmark::State& state, bool mixed) {
  static SquishDir mixedDir(true), lowerDir(false);
  SquishDir& d = mixed ? mixedDir : lowerDir;
  int i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(d.fs->HostPath(SquishDir::Base(i) + ".Sqd"));
    i = (i + 1) % 2000;
  }
}
void BM_SquishNameMixedCase(benchmark::State& state) { LookUpSquishFiles(state, true); }
BENCHMARK(BM_SquishNameMixedCase);
// The reference: the same lookups in the all-lower-case twin.
void BM_SquishNameLowerCaseTwin(benchmark::State& state) { LookUpSquishFiles(state, false); }
BENCHMARK(BM_SquishNameLowerCaseTwin);

void BM_ExistingOtherCase(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(Dir().fs->HostPath("5000.MSG"));
}
BENCHMARK(BM_ExistingOtherCase);

void BM_MissingNameScansTheDirectory(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(Dir().fs->HostPath("10001.MSG"));
}
BENCHMARK(BM_MissingNameScansTheDirectory);

void BM_SearchAllMessages(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(Dir().fs->Search("*.MSG", 0));
}
BENCHMARK(BM_SearchAllMessages)->Unit(benchmark::kMillisecond);

}  // namespace
