#include "session/packet_contexts.h"

#include "session/door_areas.h"
#include "session/door_context.h"
#include "transfer/archiving.h"
#include "transfer/external_programs.h"
#include "transfer/protocol.h"

namespace brim {

CallerAreas CallerAreasOf(Door& door) {
  return {door.term, door.areas, AccessRulesOf(door), door.user, door.lastUser, door.open};
}

BuildContext BuildContextOf(Door& door) {
  return {CallerAreasOf(door),
          door.config,
          door.params,
          door.download.allAreas,
          door.download.chosenArea,
          door.download.ValidBases,
          door.session.maxMessages,
          ChosenBulletins(door),
          [&door](std::string_view list, std::string_view line) {
            AppendListLine(door, list, line);
          }};
}

ImportContext ImportContextOf(Door& door) {
  return {CallerAreasOf(door),
          door.config,
          door.params,
          door.session.startDir,
          [&door](std::string_view fileName) { return ReceiveFile(door, fileName); },
          [&door](std::string_view dir, std::string_view arguments, uint64_t limit) {
            return RunBoundedUnarchiver(door, dir, arguments, limit);
          }};
}

}  // namespace brim
