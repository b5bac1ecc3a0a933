// The sample generator's large BBS: its last area holds 100,000 echomail
// messages of 14 lines, the only area the caller has selected.
#pragma once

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

class LargeBbs {
 public:
  static constexpr int kMessages = 100000;
  static constexpr int kPerPacket = 25000;  // the package size is a signed 16-bit count

  LargeBbs() : bbs(sample::LargeSample(root.path(), kMessages)) {
    sample::WriteSampleBbs(bbs);
    std::filesystem::create_directories(root.path() + "/work");
    Door& door = host.door;
    LoadSampleRecords(door, bbs);
    area = AreaCount(door.areas);  // the large area comes last
    door.user.areas[0] = static_cast<int16_t>(area);
    door.download.ValidBases.assign(static_cast<size_t>(area) + 1, 0);
    door.download.ValidBases[static_cast<size_t>(area)] = 1;
    door.session.maxMessages = kPerPacket;
    base = bbs.areas.back().path;
  }

  void ResetLastRead() {
    Door& door = host.door;
    OpenArea(door.store, door.debug, door.areas, area, door.open);
    StoreAreaLastRead(door.open, door.lastUser, 0);
  }

  // A download finds the work directory empty, so no packet file is
  // written over the one before it (nor cp's copy over its last).
  void EmptyWorkDirectory() {
    for (const auto& entry : std::filesystem::directory_iterator(root.path() + "/work"))
      if (entry.is_regular_file()) std::filesystem::remove(entry.path());
  }

  BenchDir root{"brim-large-bench"};
  sample::SampleBbs bbs;
  sample::HostDoor host{root.path() + "/work"};
  std::string base;  // the large area's base name
  int area = 0;
};

// One for the whole run: writing it takes seconds.
inline LargeBbs& TheLargeBbs() {
  static LargeBbs bbs;
  return bbs;
}

}  // namespace brim::bench
