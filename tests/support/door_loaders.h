// The loaders of the BBS's files and of the caller's settings, called for a
// test door with its own records, the way the session's start-up and end
// call them.
#pragma once

#include "bbs/access.h"
#include "bbs/area_table.h"
#include "bbs/system_params.h"
#include "bbs/user_settings.h"
#include "session/door_context.h"

namespace brim::test {

inline platform::OpenMode ReadModeOf(const Door& door) {
  return brim::ReadModeOf(door.config);
}

inline void LoadParams(Door& door) {
  getprmstrings(door.term, ReadModeOf(door), door.config.PrmPath, door.params, door.runtime);
}

inline void LoadAreas(Door& door) {
  LoadAreaTable(door.term, ReadModeOf(door),
                AreaIndexName(door.params.areaBase, door.config.Desqview, door.session.startDir),
                door.params.areaBase, door.areas);
}

inline void LoadClasses(Door& door) {
  LoadAccessClasses(door.term, ReadModeOf(door), door.params.accessBase, door.classes);
}

// Keeps the record index in the session, where the door keeps it.
inline void LoadSettings(Door& door) {
  door.session.userRecordIndex =
      LoadUserSettings(door.store, door.debug, UserFileModesOf(door.config), door.user);
}

inline void SaveSettings(Door& door) {
  SaveUserSettings(door.store, door.debug, door.user, door.session.userRecordIndex);
}

}  // namespace brim::test
