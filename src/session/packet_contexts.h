// The packet layer's contexts, composed from the door's records for one
// download or one upload.
#pragma once

#include "packet/packet_context.h"

namespace brim {

struct Door;

CallerAreas CallerAreasOf(Door& door);
// What the download the caller chose (door.download) builds from.
BuildContext BuildContextOf(Door& door);
ImportContext ImportContextOf(Door& door);

}  // namespace brim
