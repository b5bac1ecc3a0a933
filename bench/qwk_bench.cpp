// Packing the sample generator's large base (100,000 echomail messages of
// 14 lines) into "messages.dat", against copying the same base's files with
// cp: how close the writer comes to the cost of moving the bytes at all.
#include <stdlib.h>

#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "bbs/area_table.h"
#include "bbs/last_user.h"
#include "bbs/open_area.h"
#include "bbs/system_params.h"
#include "bench_door.h"
#include "bench_support.h"
#include "qwk/qwk_writer.h"
#include "sample_bbs/host_door.h"
#include "sample_bbs/sample_bbs.h"
#include "session/door_context.h"
#include "session/packet_contexts.h"

namespace {

constexpr int kMessages = 100000;
constexpr int kPerPacket = 25000;  // the package size is a signed 16-bit count

struct LargeBbs {
  LargeBbs() : bbs(brim::sample::LargeSample(root.path(), kMessages)) {
    brim::sample::WriteSampleBbs(bbs);
    std::filesystem::create_directories(root.path() + "/work");
    brim::Door& door = host.door;
    brim::bench::LoadSampleRecords(door, bbs);
    area = brim::AreaCount(door.areas);  // the large area comes last
    door.user.areas[0] = static_cast<int16_t>(area);
    door.download.ValidBases.assign(static_cast<size_t>(area) + 1, 0);
    door.download.ValidBases[static_cast<size_t>(area)] = 1;
    door.session.maxMessages = kPerPacket;
    base = bbs.areas.back().path;
  }

  void ResetLastRead() {
    brim::Door& door = host.door;
    brim::OpenArea(door.store, door.debug, door.areas, area, door.open);
    brim::StoreAreaLastRead(door.open, door.lastUser, 0);
  }

  brim::bench::BenchDir root{"brim-qwk-bench"};
  brim::sample::SampleBbs bbs;
  brim::sample::HostDoor host{root.path() + "/work"};
  std::string base;
  int area = 0;
};

LargeBbs& Bbs() {
  static LargeBbs bbs;
  return bbs;
}

// Four packets of 25,000 messages each: every message of the area once.
void BM_PackLargeBase(benchmark::State& state) {
  LargeBbs& b = Bbs();
  for (auto _ : state) {
    state.PauseTiming();
    b.ResetLastRead();
    state.ResumeTiming();
    int32_t packed = 0;
    for (int i = 0; i < kMessages / kPerPacket; ++i) {
      brim::QwkPacket packet;
      brim::BuildContext build = brim::BuildContextOf(b.host.door);
      brim::qwkinit(b.host.door.term, packet);
      brim::PackNewMessages(build, packet, true, b.area);
      packed += packet.packedCount;
    }
    if (packed != kMessages) state.SkipWithError("not every message was packed");
  }
  state.SetItemsProcessed(state.iterations() * kMessages);
}
BENCHMARK(BM_PackLargeBase)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same base's files copied by cp.
void BM_CopyBaseWithCp(benchmark::State& state) {
  LargeBbs& b = Bbs();
  const std::string command =
      "cp '" + b.base + ".SQD' '" + b.base + ".SQI' '" + b.root.path() + "/work/' 2>/dev/null";
  const auto bytes = std::filesystem::file_size(b.base + ".SQD") +
                     std::filesystem::file_size(b.base + ".SQI");
  for (auto _ : state)
    if (std::system(command.c_str()) != 0) state.SkipWithError("cp failed");
  state.SetItemsProcessed(state.iterations() * kMessages);
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(bytes));
}
BENCHMARK(BM_CopyBaseWithCp)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
