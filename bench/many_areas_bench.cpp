// A download of 200 selected areas from a BBS of 2,000 Squish areas whose
// files are named in mixed case, against the same download from its
// all-lower-case twin.
#include <benchmark/benchmark.h>

#include "bench_door.h"
#include "many_areas_bbs.h"

namespace {

using brim::bench::ManyAreasBbs;

void Download(benchmark::State& state, ManyAreasBbs& b) {
  constexpr int kPacked = ManyAreasBbs::kSelected * ManyAreasBbs::kMessagesEach;
  for (auto _ : state) {
    state.PauseTiming();
    b.ResetLastReads();
    state.ResumeTiming();
    if (brim::bench::PackQwk(b.host.door, true, 0) != kPacked)
      state.SkipWithError("messages missing");
  }
  state.SetItemsProcessed(state.iterations() * kPacked);
}

void BM_DownloadMixedCaseBbs(benchmark::State& state) {
  static ManyAreasBbs bbs(false);
  Download(state, bbs);
}
BENCHMARK(BM_DownloadMixedCaseBbs)->Unit(benchmark::kMillisecond)->UseRealTime();

// The reference: the same download from the all-lower-case twin.
void BM_DownloadLowerCaseTwin(benchmark::State& state) {
  static ManyAreasBbs bbs(true);
  Download(state, bbs);
}
BENCHMARK(BM_DownloadLowerCaseTwin)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
