// The BBS records of a written sample, loaded into a benchmark's door as
// start-up loads them: a local caller on node 1, named as the last-user
// record says, of the security level the sample's "Normal" class needs
// (a drop file gives it).
#pragma once

#include "bbs/access.h"
#include "bbs/area_table.h"
#include "bbs/last_user.h"
#include "bbs/system_params.h"
#include "qwk/qwk_writer.h"
#include "sample_bbs/sample_bbs.h"
#include "session/door_context.h"
#include "session/packet_contexts.h"

namespace brim::bench {

inline void LoadSampleRecords(Door& door, const sample::SampleBbs& bbs) {
  door.caller.localMode = true;
  door.caller.node = 1;
  door.caller.securityLevel = 10;
  door.user.level = 10;
  door.config.PrmPath = bbs.prmPath;
  door.config.LastUserPath = bbs.lastUserPath;
  const platform::OpenMode readMode = ReadModeOf(door.config);
  getprmstrings(door.term, readMode, door.config.PrmPath, door.params, door.runtime);
  LoadAreaTable(door.term, readMode,
                AreaIndexName(door.params.areaBase, door.config.Desqview, door.session.startDir),
                door.params.areaBase, door.areas);
  LoadAccessClasses(door.term, readMode, door.params.accessBase, door.classes);
  ReadLastUser(door.term, door.config, 1, door.lastUser);
  door.user.name = LastUserName(door.lastUser);
}

// One QWK packet as a download builds it: of every marked area of the
// selection, or of the one area given. How many messages went in.
inline int32_t PackQwk(Door& door, bool allAreas, int area) {
  QwkPacket packet;
  BuildContext build = BuildContextOf(door);
  qwkinit(door.term, packet);
  PackNewMessages(build, packet, allAreas, area);
  return packet.packedCount;
}

}  // namespace brim::bench
