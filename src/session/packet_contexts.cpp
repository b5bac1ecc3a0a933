/*
 * Builds the packet layer's caller, build and import contexts from the Door's records; build and
 * import both start from the same caller areas.
 */
#include "session/packet_contexts.h"

#include "session/door_areas.h"
#include "session/door_context.h"

namespace brim {

CallerAreas CallerAreasOf(Door& door) {
  return {door.term, door.areas, AccessRulesOf(door), door.user, door.lastUser, door.open};
}

// Reads door.download, so call it after the caller has chosen areas.
BuildContext BuildContextOf(Door& door) {
  return {CallerAreasOf(door),
          door.config,
          door.params,
          door.download.allAreas,
          door.download.chosenArea,
          door.download.ValidBases,
          door.session.maxMessages};
}

ImportContext ImportContextOf(Door& door) {
  return {CallerAreasOf(door),
          door.config,
          door.params,
          door.session.startDir,
          door.transfer};
}

}  // namespace brim
