// Reading the door's settings at start-up.
#pragma once

#include "door/door_config.h"

namespace brim {

struct Door;

// Reads "ini.os2" from the file system's current directory (the start
// directory, door.session.startDir, which must be set first) into
// door.config and gives the [drives] table to the file system.
void ReadConfiguration(Door& door);

}  // namespace brim
