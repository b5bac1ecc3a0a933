// Packing the sample generator's large base (100,000 echomail messages of
// 14 lines) into a QWK and into a Blue Wave packet, against copying the
// same base's files with cp: how close the writers come to the cost of
// moving the bytes at all.
#include <stdlib.h>

#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "bench_door.h"
#include "bluewave/bluewave_writer.h"
#include "large_bbs.h"
#include "session/packet_contexts.h"

namespace {

using brim::bench::LargeBbs;

// Four packets of 25,000 messages each: every message of the area once,
// each packet in an emptied work directory. `packOne` builds one packet and
// says how many messages went in.
template <typename PackOne>
void PackEveryMessage(benchmark::State& state, PackOne packOne) {
  LargeBbs& b = brim::bench::TheLargeBbs();
  for (auto _ : state) {
    state.PauseTiming();
    b.ResetLastRead();
    state.ResumeTiming();
    int32_t packed = 0;
    for (int i = 0; i < LargeBbs::kMessages / LargeBbs::kPerPacket; ++i) {
      state.PauseTiming();
      b.EmptyWorkDirectory();
      state.ResumeTiming();
      packed += packOne(b);
    }
    if (packed != LargeBbs::kMessages) state.SkipWithError("not every message was packed");
  }
  state.SetItemsProcessed(state.iterations() * LargeBbs::kMessages);
}

void BM_PackLargeBase(benchmark::State& state) {
  PackEveryMessage(state,
                   [](LargeBbs& b) { return brim::bench::PackQwk(b.host.door, true, b.area); });
}
BENCHMARK(BM_PackLargeBase)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same four packets in Blue Wave, built as a download builds them.
void BM_PackLargeBaseBlueWave(benchmark::State& state) {
  PackEveryMessage(state, [](LargeBbs& b) {
    brim::BuildContext build = brim::BuildContextOf(b.host.door);
    brim::BlueWavePacket packet;
    brim::CreateBlueWaveFiles(build, packet);
    brim::WriteBlueWaveControl(build, packet);
    brim::PackBlueWave(build, packet, true, b.area);
    brim::CloseBlueWaveFiles(b.host.door.store, packet);
    int32_t packed = 0;
    for (const brim::MixRecord& mix : packet.mixRecords) packed += mix.total;
    return packed;
  });
}
BENCHMARK(BM_PackLargeBaseBlueWave)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same base's files copied by cp.
void BM_CopyBaseWithCp(benchmark::State& state) {
  LargeBbs& b = brim::bench::TheLargeBbs();
  const std::string command =
      "cp '" + b.base + ".SQD' '" + b.base + ".SQI' '" + b.root.path() + "/work/' 2>/dev/null";
  const auto bytes = std::filesystem::file_size(b.base + ".SQD") +
                     std::filesystem::file_size(b.base + ".SQI");
  for (auto _ : state) {
    state.PauseTiming();
    b.EmptyWorkDirectory();
    state.ResumeTiming();
    if (std::system(command.c_str()) != 0) state.SkipWithError("cp failed");
  }
  state.SetItemsProcessed(state.iterations() * LargeBbs::kMessages);
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(bytes));
}
BENCHMARK(BM_CopyBaseWithCp)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
