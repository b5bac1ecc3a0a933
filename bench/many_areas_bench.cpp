// A download of 200 selected areas from a BBS of 2,000 Squish areas whose
// files are named in mixed case ("gen0007.SQD", as the store's own
// CreateBase leaves them from a lower-case area path), against the same
// download from an all-lower-case twin of that BBS.
#include <benchmark/benchmark.h>

#include <cctype>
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

constexpr int kAreas = 2000;
constexpr int kMessagesEach = 5;
constexpr int kSelected = 200;

namespace fs = std::filesystem;

// Gives every message file its all-lower-case name.
void LowerCaseFileNames(const std::string& dir) {
  for (const auto& entry : fs::directory_iterator(dir)) {
    std::string name = entry.path().filename().string();
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    fs::rename(entry.path(), fs::path(dir) / name);
  }
}

struct ManyAreasBbs {
  explicit ManyAreasBbs(bool lowerCase)
      : bbs(brim::sample::ManyAreasSample(root.path(), kAreas, kMessagesEach)) {
    brim::sample::WriteSampleBbs(bbs);
    if (lowerCase) LowerCaseFileNames(root.path() + "/bbs/msg");
    fs::create_directories(root.path() + "/work");
    brim::Door& door = host.door;
    brim::bench::LoadSampleRecords(door, bbs);
    door.download.ValidBases.assign(static_cast<size_t>(brim::AreaCount(door.areas)) + 1, 0);
    // Every tenth generated area, the last 2,000 of the table.
    const int first = brim::AreaCount(door.areas) - kAreas + 1;
    for (int i = 0; i < kSelected; ++i) {
      const int area = first + i * (kAreas / kSelected);
      door.user.areas[static_cast<size_t>(i)] = static_cast<int16_t>(area);
      door.download.ValidBases[static_cast<size_t>(area)] = 1;
    }
    door.session.maxMessages = 30000;
  }

  void ResetLastReads() {
    brim::Door& door = host.door;
    for (int i = 0; i < kSelected; ++i) {
      brim::OpenArea(door.store, door.debug, door.areas, door.user.areas[static_cast<size_t>(i)],
                     door.open);
      brim::StoreAreaLastRead(door.open, door.lastUser, 0);
    }
  }

  brim::bench::BenchDir root{"brim-areas-bench"};
  brim::sample::SampleBbs bbs;
  brim::sample::HostDoor host{root.path() + "/work"};
};

void Download(benchmark::State& state, ManyAreasBbs& b) {
  for (auto _ : state) {
    state.PauseTiming();
    b.ResetLastReads();
    state.ResumeTiming();
    brim::QwkPacket packet;
    brim::BuildContext build = brim::BuildContextOf(b.host.door);
    brim::qwkinit(b.host.door.term, packet);
    brim::PackNewMessages(build, packet, true, 0);
    if (packet.packedCount != kSelected * kMessagesEach) state.SkipWithError("messages missing");
  }
  state.SetItemsProcessed(state.iterations() * kSelected * kMessagesEach);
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
