// The sysop test, declared with CallerInfo: several area attribute tests
// and the access check let the sysop through whatever the BBS's files say.
#include "door/caller_info.h"
#include "session/door_context.h"

namespace brim {

bool IsSysop(const Door& door) { return door.caller.securityLevel >= door.config.SysSec; }

}  // namespace brim
