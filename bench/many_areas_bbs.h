// A BBS of 2,000 generated Squish areas of five messages each, with 200 of
// them (every tenth) selected by the caller. Its message files are named
// in mixed case ("gen0007.SQD", as the store's own CreateBase leaves them
// from a lower-case area path), or, for the twin the mixed-case figures
// are measured against, all in lower case.
#pragma once

#include <cctype>
#include <cstdint>
#include <filesystem>
#include <string>

#include "bbs/area_table.h"
#include "bbs/open_area.h"
#include "bench_door.h"
#include "bench_support.h"
#include "sample_bbs/host_door.h"
#include "sample_bbs/sample_bbs.h"
#include "session/door_context.h"

namespace brim::bench {

class ManyAreasBbs {
 public:
  static constexpr int kAreas = 2000;
  static constexpr int kMessagesEach = 5;
  static constexpr int kSelected = 200;

  explicit ManyAreasBbs(bool lowerCase)
      : bbs(sample::ManyAreasSample(root.path(), kAreas, kMessagesEach)) {
    sample::WriteSampleBbs(bbs);
    if (lowerCase) LowerCaseFileNames(root.path() + "/bbs/msg");
    std::filesystem::create_directories(root.path() + "/work");
    Door& door = host.door;
    LoadSampleRecords(door, bbs);
    door.download.ValidBases.assign(static_cast<size_t>(AreaCount(door.areas)) + 1, 0);
    for (int i = 0; i < kSelected; ++i) {
      const int area = SelectedArea(i);
      door.user.areas[static_cast<size_t>(i)] = static_cast<int16_t>(area);
      door.download.ValidBases[static_cast<size_t>(area)] = 1;
    }
    door.session.maxMessages = 30000;
  }

  // The i-th selected area: every tenth generated area, which are the last
  // 2,000 of the table.
  int SelectedArea(int i) const {
    return AreaCount(host.door.areas) - kAreas + 1 + i * (kAreas / kSelected);
  }

  void ResetLastReads() {
    Door& door = host.door;
    for (int i = 0; i < kSelected; ++i) {
      OpenArea(door.store, door.debug, door.areas, SelectedArea(i), door.open);
      StoreAreaLastRead(door.open, door.lastUser, 0);
    }
  }

  BenchDir root{"brim-areas-bench"};
  sample::SampleBbs bbs;
  sample::HostDoor host{root.path() + "/work"};

 private:
  static void LowerCaseFileNames(const std::string& dir) {
    namespace fs = std::filesystem;
    for (const auto& entry : fs::directory_iterator(dir)) {
      std::string name = entry.path().filename().string();
      for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      fs::rename(entry.path(), fs::path(dir) / name);
    }
  }
};

}  // namespace brim::bench
