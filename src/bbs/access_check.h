// The area access check: whether the caller may use a message area, by the
// area's access class, its barricade file and its keys. It never reports an
// error to the caller; an area whose barricade file is missing is allowed.
#pragma once

#include <cstdint>
#include <string_view>

#include "bbs/access.h"
#include "bbs/area_table.h"
#include "bbs/last_user.h"
#include "door/terminal.h"

namespace brim {

// What the check reads: the BBS's areas and access classes, the caller's
// names, keys and sysop standing, and the checks the sysop turned on.
struct AccessRules {
  const AreaTable& areas;
  const AccessClasses& classes;
  const LastUserRecord& lastUser;
  std::string_view userName, alias;
  bool sysop = false;
  bool checkBarricades = false, checkKeys = false;
};

// `level` is the caller's security level as the settings record keeps it.
bool CheckAreaAccess(Terminal& term, const AccessRules& rules, int16_t level, int area);

}  // namespace brim
