/*
 * Builds Squish or Fido stores from a type letter plus a path, opens and closes them, and keeps
 * one store in OpenAreaState as the current area. Each successful open refreshes the cached count,
 * highest number and tag. Disposal goes through DisposeBase, so Destroy runs before the pointer is
 * released. Lastread reads and writes use the slot named in the last-user record and do nothing
 * without an open base.
 */
#include "bbs/open_area.h"

#include <string>

#include "bbs/area_table.h"
#include "bbs/last_user.h"
#include "door/debug_trace.h"
#include "msgbase/fido_base.h"
#include "msgbase/message_base.h"
#include "msgbase/squish_base.h"
#include "util/strings.h"

namespace brim {
namespace {

constexpr size_t kMaxBasePath = 128;

}  // namespace

std::unique_ptr<MessageBase> MakeBase(StoreEnv& env, std::string_view identifier) {
  if (identifier.empty()) return nullptr;
  std::unique_ptr<MessageBase> base;
  switch (identifier[0]) {
    case 'S':
    case 's':
      base = std::make_unique<SquishBase>(env);
      break;
    case 'F':
    case 'f':
      base = std::make_unique<FidoBase>(env);
      break;
    default:
      return nullptr;
  }
  // Everything after the letter is the path, cut to 128 characters: "Sc:\msg" gives the path
  // "c:\msg".
  base->SetBasePath(util::Cut(identifier.substr(1), kMaxBasePath));
  return base;
}

std::unique_ptr<MessageBase> OpenExistingBase(StoreEnv& env, std::string_view identifier) {
  std::unique_ptr<MessageBase> base = MakeBase(env, identifier);
  // A failed open destroys the store it created, so the caller gets none rather than an unopened
  // object.
  if (base && !base->OpenBase().ok()) DisposeBase(base);
  return base;
}

bool CloseAndDispose(std::unique_ptr<MessageBase>& base) {
  if (!base) return false;
  // The close result is kept, but disposal happens whether or not the close succeeded.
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
bool OpenArea(StoreEnv& env, DebugTrace& trace, const AreaTable& areas, int n,
              OpenAreaState& open) {
  if (!AreaUsable(areas, n)) return false;
  // A failed close is only traced: the old base is disposed either way, and the new area is still
  // opened.
  if (open.currentBase && !CloseAndDispose(open.currentBase))
    DebugLine(trace, "Problem closing base #" + util::IntToStr(n));
  const std::string path = AreaPath(areas, n);
  if (AreaIsFido(areas, n)) {
    open.currentBase = OpenExistingBase(env, "F" + path);
    if (!open.currentBase) DebugLine(trace, "Problem opening Fido area");
  } else {
    open.currentBase = OpenExistingBase(env, "S" + path);
    if (!open.currentBase) DebugLine(trace, "Problem opening Squish area");
  }
  // On this path currentArea, the counts and the tag keep the previous area's values while
  // currentBase is none.
  if (!open.currentBase) return false;
  open.currentArea = n;
  // These values are cached at open time; later pointer changes do not refresh them.
  open.areaMessageCount = open.currentBase->MessageCount();
  open.areaHighest = open.currentBase->HighestNumber();
  open.areaTag = AreaTag(areas, n);
  return true;
}

int32_t AreaLastRead(const OpenAreaState& open, const LastUserRecord& lastUser) {
  if (!open.currentBase) return 0;
  return open.currentBase->LastReadOf(LastUserLastReadSlot(lastUser));
}

void StoreAreaLastRead(OpenAreaState& open, const LastUserRecord& lastUser, int32_t number) {
  if (!open.currentBase) return;
  open.currentBase->SetLastReadOf(LastUserLastReadSlot(lastUser), number);
}

}  // namespace brim
