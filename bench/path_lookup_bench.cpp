// Name lookup in a Fido directory of 10,000 message files.
#include <stdlib.h>

#include <benchmark/benchmark.h>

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
