/*
 * Makes Fido or Squish message base objects from a one-letter identifier and a path, opens and
 * disposes them, and keeps the door's one open area. OpenArea closes the old base, opens the new
 * one and caches its count, highest number and tag in door.open. AreaLastRead and
 * StoreAreaLastRead act on whatever base is open at the time, in the caller's slot from the
 * last-user record.
 */
#include "packet/open_area.h"

#include <string>

#include "bbs/area_table.h"
#include "bbs/last_user.h"
#include "msgbase/fido_base.h"
#include "msgbase/message_base.h"
#include "msgbase/squish_base.h"
#include "door/debug_trace.h"
#include "session/door_context.h"
#include "util/strings.h"

namespace brim {
namespace {

// Only the part after the type letter is cut, to 128 characters.
constexpr size_t kMaxBasePath = 128;

}  // namespace

std::unique_ptr<MessageBase> MakeBase(Door& door, std::string_view identifier) {
  if (identifier.empty()) return nullptr;
  std::unique_ptr<MessageBase> base;
  // The first character picks the store: "sbase/general" gives a SquishBase with the path
  // "base/general".
  switch (identifier[0]) {
    case 'S':
    case 's':
      base = std::make_unique<SquishBase>(door.store);
      break;
    case 'F':
    case 'f':
      base = std::make_unique<FidoBase>(door.store);
      break;
    default:
      return nullptr;
  }
  base->SetBasePath(util::Cut(identifier.substr(1), kMaxBasePath));
  return base;
}

std::unique_ptr<MessageBase> OpenExistingBase(Door& door, std::string_view identifier) {
  std::unique_ptr<MessageBase> base = MakeBase(door, identifier);
  // A base that fails to open is destroyed, so the caller gets none rather than a base that is not
  // open.
  if (base && !base->OpenBase().ok()) DisposeBase(base);
  return base;
}

bool CloseAndDispose(std::unique_ptr<MessageBase>& base) {
  if (!base) return false;
  // The base is disposed even when CloseBase fails; only the return value shows the failure.
  const bool closed = base->CloseBase().ok();
  DisposeBase(base);
  return closed;
}

void DisposeBase(std::unique_ptr<MessageBase>& base) {
  if (base) base->Destroy();
  base.reset();
}

// Division markers, areas outside the table and records that could not be
// read whole are never opened, and leave the current base as it is.
bool OpenArea(Door& door, int n) {
  if (!AreaUsable(door, n)) return false;
  OpenAreaState& open = door.open;
  // A failed close is only traced: the old base is gone either way, and the new area is still
  // opened.
  if (open.currentBase && !CloseAndDispose(open.currentBase))
    DebugLine(door, "Problem closing base #" + util::IntToStr(n));
  const std::string path = AreaPath(door, n);
  if (AreaIsFido(door, n)) {
    open.currentBase = OpenExistingBase(door, "F" + path);
    if (!open.currentBase) DebugLine(door, "Problem opening Fido area");
  } else {
    open.currentBase = OpenExistingBase(door, "S" + path);
    if (!open.currentBase) DebugLine(door, "Problem opening Squish area");
  }
  // On failure the old base is already closed, so currentBase is none while currentArea and the
  // cached values still describe the previous area.
  if (!open.currentBase) return false;
  open.currentArea = n;
  // These values are read once, when the area opens.
  open.areaMessageCount = open.currentBase->MessageCount();
  open.areaHighest = open.currentBase->HighestNumber();
  open.areaTag = AreaTag(door, n);
  return true;
}

int32_t AreaLastRead(Door& door) {
  if (!door.open.currentBase) return 0;
  // Without an open base the pointer reads as 0.
  return door.open.currentBase->LastReadOf(LastUserLastReadSlot(door));
}

void StoreAreaLastRead(Door& door) {
  if (!door.open.currentBase) return;
  // Writes open.pendingLastRead, which must be set before this call.
  door.open.currentBase->SetLastReadOf(LastUserLastReadSlot(door), door.open.pendingLastRead);
}

}  // namespace brim
