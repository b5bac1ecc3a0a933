// The area access check: whether the caller may use a message area, by the
// area's access class, its barricade file and its keys. The check opens the
// area it checks (OpenArea): after a true result the area is the door's
// current base, with its tag, message count and highest number set, and
// callers read it right away. It never reports an error to the caller: an
// area whose base cannot be opened is refused, one whose barricade file is
// missing is allowed.
#pragma once

#include <cstdint>

namespace brim {

struct Door;

// `level` is the caller's security level as the settings record keeps it.
bool CheckAreaAccess(Door& door, int16_t level, int area);

}  // namespace brim
