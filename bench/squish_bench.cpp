// Squish store speed: reading every message of a large base as the packet
// writers do, and committing replies as the importers do, one lock cycle
// per message, into an empty base and into a large one. The large base is
// the sample generator's (100,000 echomail messages of 14 lines).
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "bench_support.h"
#include "msgbase/squish_base.h"
#include "sample_bbs/host_store.h"
#include "sample_bbs/sample_bbs.h"

namespace brim {
namespace {

namespace fs = std::filesystem;

constexpr int kLargeBase = 100000;

// A door in a directory of its own.
struct BenchDoor {
  bench::BenchDir dir;
  sample::HostStore host{dir.path()};
};

// The large sample's big area, written once, under one lock, for all runs;
// runs that change it work on a copy.
const sample::SampleArea& LargeArea() {
  static bench::BenchDir dir;
  static const sample::SampleBbs bbs = [] {
    sample::SampleBbs b = sample::LargeSample(dir.path(), kLargeBase);
    sample::WriteSampleMessages(b);
    return b;
  }();
  return bbs.areas.back();
}

void CopyLargeBase(const std::string& to) {
  for (const char* ext : {".SQD", ".SQI", ".SQL"})
    fs::copy_file(LargeArea().path + ext, to + "/area" + ext, fs::copy_options::overwrite_existing);
}

void BM_ReadEveryMessage(benchmark::State& state) {
  const std::string& path = LargeArea().path;
  BenchDoor b;
  SquishBase base(b.host.env);
  base.SetBasePath(path);
  if (!base.OpenBase().ok()) state.SkipWithError("cannot open the base");
  int64_t messages = 0;
  for (auto _ : state) messages += bench::ReadEveryMessage(base, 78).messages;
  state.SetItemsProcessed(messages);
}
BENCHMARK(BM_ReadEveryMessage)->Unit(benchmark::kMillisecond)->Iterations(3);

// The replies are the large sample's first thousand messages. The large
// base is copied once and grows by a thousand each run: a copy between runs
// would leave the disk busy writing it back while the next run is timed.
void CommitThousand(benchmark::State& state, bool large) {
  const sample::SampleArea& replies = LargeArea();
  BenchDoor b;
  if (large) CopyLargeBase(b.dir.path());
  for (auto _ : state) {
    state.PauseTiming();
    if (!large) {
      for (const char* ext : {".SQD", ".SQI", ".SQL"}) fs::remove(b.dir.path() + "/area" + ext);
      SquishBase created(b.host.env);
      created.SetBasePath("area");
      if (!created.CreateBase(0, 0).ok()) state.SkipWithError("cannot create the base");
    }
    SquishBase base(b.host.env);
    base.SetBasePath("area");
    if (!base.OpenBase().ok()) state.SkipWithError("cannot open the base");
    state.ResumeTiming();
    for (int i = 0; i < 1000; ++i) {
      base.BeginNewMessage();
      sample::FillNewMessage(base, replies.messages[static_cast<size_t>(i)]);
      if (!base.CommitMessage().ok()) state.SkipWithError("cannot commit");
    }
  }
  state.SetItemsProcessed(state.iterations() * 1000);
}

void BM_CommitIntoEmptyBase(benchmark::State& state) { CommitThousand(state, false); }
BENCHMARK(BM_CommitIntoEmptyBase)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_CommitIntoLargeBase(benchmark::State& state) { CommitThousand(state, true); }
BENCHMARK(BM_CommitIntoLargeBase)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
}  // namespace brim
