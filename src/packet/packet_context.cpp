/*
 * Passes the caller's terminal, rules, level and open area to the shared access check, and
 * collects his bulletin choices from his settings.
 */
#include "packet/packet_context.h"

#include "bbs/area_menus.h"

namespace brim {

bool MayUseArea(CallerAreas& c, int n) {
  return CallerMayUseArea(c.term, c.rules, c.user.level, c.open, n);
}

BulletinChoice BulletinsOf(const UserSettings& user) {
  return {user.includeWelcome, user.includeLatest, user.includeLogoff, user.includeNewFiles};
}

}  // namespace brim
