#include "packet/packet_context.h"

#include "bbs/area_menus.h"
#include "bbs/open_area.h"

namespace brim {

bool MayUseArea(CallerAreas& c, int n) {
  return CallerMayUseArea(c.term, c.rules, c.user.level, c.open, n);
}

BulletinChoice BulletinsOf(const UserSettings& user) {
  return {user.includeWelcome, user.includeLatest, user.includeLogoff, user.includeNewFiles};
}

void StoreLastRead(CallerAreas& c, int32_t value) {
  // The area layer takes the pointer through the open area's record.
  c.open.pendingLastRead = value;
  StoreAreaLastRead(c.open, c.lastUser);
}

}  // namespace brim
