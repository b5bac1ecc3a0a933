// The area checks as the session asks them for the door's own caller.
#pragma once

#include "bbs/access_check.h"

namespace brim {

struct Door;

// The access rules for the door's caller.
AccessRules AccessRulesOf(const Door& door);
// CallerMayUseArea for the door's caller, opening the area as door.open.
bool CallerMayUseArea(Door& door, int n);

}  // namespace brim
