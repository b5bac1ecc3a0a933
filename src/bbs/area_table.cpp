// Attribute tests, strings and the echo toss log of the area table.
#include "bbs/area_table.h"

#include "bbs/bbs_file.h"
#include "door/caller_info.h"
#include "session/door_context.h"

namespace brim {
namespace {

const AreaEntry* Entry(const Door& door, int n) {
  if (n < 1 || n > door.areas.Count()) return nullptr;
  return &door.areas.entries[static_cast<size_t>(n - 1)];
}

bool HasAttribute(const Door& door, int n, uint16_t bits) {
  const AreaEntry* e = Entry(door, n);
  return e && (e->attributes & bits) != 0;
}

// Several tests hold for the sysop whatever the bits say.
bool HasAttributeOrSysop(const Door& door, int n, uint16_t bits) {
  return Entry(door, n) && (HasAttribute(door, n, bits) || IsSysop(door.caller, door.config.SysSec));
}

std::string String(const Door& door, int n, uint16_t AreaEntry::*field) {
  const AreaEntry* e = Entry(door, n);
  return e ? HeapString(e->heap, e->*field) : std::string();
}

}  // namespace

int AreaCount(const Door& door) { return door.areas.Count(); }

bool AreaAllowsPrivate(const Door& door, int n) {
  return HasAttributeOrSysop(door, n, areaattr::kPrivate);
}
bool AreaAllowsPublic(const Door& door, int n) {
  return HasAttributeOrSysop(door, n, areaattr::kPublic);
}
bool AreaIsNetmail(const Door& door, int n) { return HasAttribute(door, n, areaattr::kNetmail); }
bool AreaIsEchomail(const Door& door, int n) { return HasAttribute(door, n, areaattr::kEchomail); }
bool AreaAllowsAnyName(const Door& door, int n) {
  return HasAttributeOrSysop(door, n, areaattr::kAnyName);
}
bool AreaUsesRealNames(const Door& door, int n) {
  return HasAttributeOrSysop(door, n, areaattr::kRealNames);
}
bool AreaUsesAliases(const Door& door, int n) {
  return HasAttributeOrSysop(door, n, areaattr::kAliases);
}
bool AreaPacksAll(const Door& door, int n) { return HasAttribute(door, n, areaattr::kPackAll); }
bool AreaAttribute2000(const Door& door, int n) {
  return HasAttributeOrSysop(door, n, areaattr::kAttr2000);
}
bool AreaIsDivision(const Door& door, int n) { return HasAttribute(door, n, areaattr::kDivision); }

bool AreaIsFido(const Door& door, int n) {
  const AreaEntry* e = Entry(door, n);
  return e && e->baseType == areafile::kBaseTypeFido;
}

bool AreaUsable(const Door& door, int n) {
  const AreaEntry* e = Entry(door, n);
  return e && e->complete && !AreaIsDivision(door, n);
}

std::string AreaTag(const Door& door, int n) { return String(door, n, &AreaEntry::tagOfs); }
std::string AreaDescription(const Door& door, int n) {
  return String(door, n, &AreaEntry::descOfs);
}
std::string AreaPath(const Door& door, int n) { return String(door, n, &AreaEntry::pathOfs); }
std::string AreaAccess(const Door& door, int n) { return String(door, n, &AreaEntry::accessOfs); }
std::string AreaOrigin(const Door& door, int n) { return String(door, n, &AreaEntry::originOfs); }
std::string AreaBarricade(const Door& door, int n) {
  return String(door, n, &AreaEntry::barricadeOfs);
}

void RecordEchoToss(Door& door, int n) {
  if (!Entry(door, n)) return;
  auto& fs = door.os.fs;
  const std::string& log = door.params.echoTossLog255;
  platform::FileHandle f;
  if (fs.OpenAppend(log, f) != platform::fserr::kOk &&
      fs.Create(log, platform::kModeReadWrite, f) != platform::fserr::kOk)
    return;
  // Linux tossers read a CR as part of the tag: lines end in LF alone.
  const std::string line = AreaTag(door, n) + "\n";
  fs.Write(f, line.data(), line.size());
  fs.Close(f);
}

}  // namespace brim
