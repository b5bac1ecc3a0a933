/*
 * Builds the access rules from the Door's records and passes them, with the caller's level and
 * open area, to the area check.
 */
#include "session/door_areas.h"

#include "bbs/area_menus.h"
#include "session/door_context.h"

namespace brim {

AccessRules AccessRulesOf(const Door& door) {
  return {door.areas,     door.classes,      door.lastUser,
          door.user.name, door.user.alias,   CallerIsSysop(door),
          door.config.CheckBarricades, door.config.CheckKeys};
}

bool CallerMayUseArea(Door& door, int n) {
  return CallerMayUseArea(door.term, AccessRulesOf(door), door.user.level, door.open, n);
}

}  // namespace brim
