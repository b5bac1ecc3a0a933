#include "bbs/last_user.h"

#include <cstring>

#include "bbs/bbs_file.h"
#include "door/logs.h"
#include "session/door_context.h"
#include "util/bytes.h"
#include "util/date_format.h"
#include "util/strings.h"

namespace brim {
namespace {

std::string NodeText(uint16_t node) {
  return (node < 10 ? "0" : "") + util::IntToStr(node);
}

std::string TextField(const Door& door, size_t offset) {
  return util::FieldToString(door.lastUser.bytes.data() + offset, lastuser::kTextWidth);
}

}  // namespace

std::string LastUserFileName(const Door& door, uint16_t node) {
  return door.config.LastUserPath + "\\lastus" + NodeText(node) + ".bbs";
}

void ReadLastUser(Door& door, uint16_t node) {
  DebugLine(door, "readlastuser");
  platform::FileHandle f;
  if (!OpenBbsFile(door.store, static_cast<platform::OpenMode>(door.config.ReadMode), LastUserFileName(door, node), f))
    ErrorLog(door, "IO error on lastus" + NodeText(node) + ".bbs", 255, true);
  DebugLine(door, "lastuser file reset");
  door.lastUser.bytes.fill(0);
  ReadUpTo(door.store, f, door.lastUser.bytes.data(), door.lastUser.bytes.size());
  door.os.fs.Close(f);
}

std::string LastUserName(const Door& door) { return TextField(door, lastuser::kName); }
std::string LastUserLocation(const Door& door) { return TextField(door, lastuser::kLocation); }
std::string LastUserAlias(const Door& door) { return TextField(door, lastuser::kAlias); }

uint16_t LastUserLastReadSlot(const Door& door) {
  return util::GetU16(door.lastUser.bytes, lastuser::kLastReadSlot);
}

uint32_t LastUserKeyWord(const Door& door) {
  return util::GetU32(door.lastUser.bytes, lastuser::kKeyWord);
}

bool LastUserHoldsKey(const Door& door, char key) {
  const char* at = key == '\0' ? nullptr : std::strchr(lastuser::kKeyAlphabet, key);
  if (!at) return false;
  return (LastUserKeyWord(door) >> (at - lastuser::kKeyAlphabet)) & 1u;
}

}  // namespace brim
