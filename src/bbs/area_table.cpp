// Attribute tests, strings and the echo toss log of the area table.
#include "bbs/area_table.h"

#include "bbs/bbs_file.h"

namespace brim {
namespace {

// Every accessor goes through here. A number outside 1..Count gives null, so the caller gets false
// or an empty string instead of an out-of-range index.
const AreaEntry* Entry(const AreaTable& areas, int n) {
  if (n < 1 || n > areas.Count()) return nullptr;
  return &areas.entries[static_cast<size_t>(n - 1)];
}

bool HasAttribute(const AreaTable& areas, int n, uint16_t bits) {
  const AreaEntry* e = Entry(areas, n);
  return e && (e->attributes & bits) != 0;
}

// Several tests hold for the sysop whatever the bits say.
bool HasAttributeOrSysop(const AreaTable& areas, int n, uint16_t bits, bool sysop) {
  // The area must exist even for the sysop, so area 0 is false whatever `sysop` says.
  return Entry(areas, n) && (HasAttribute(areas, n, bits) || sysop);
}

// The pointer to member picks which heap offset to read, so one helper serves all six string
// accessors. A number outside the table gives an empty string without touching any heap.
std::string String(const AreaTable& areas, int n, uint16_t AreaEntry::*field) {
  const AreaEntry* e = Entry(areas, n);
  return e ? HeapString(e->heap, e->*field) : std::string();
}

}  // namespace

int AreaCount(const AreaTable& areas) { return areas.Count(); }

bool AreaAllowsPrivate(const AreaTable& areas, int n, bool sysop) {
  return HasAttributeOrSysop(areas, n, areaattr::kPrivate, sysop);
}
bool AreaAllowsPublic(const AreaTable& areas, int n, bool sysop) {
  return HasAttributeOrSysop(areas, n, areaattr::kPublic, sysop);
}
bool AreaIsNetmail(const AreaTable& areas, int n) { return HasAttribute(areas, n, areaattr::kNetmail); }
// The echomail and division masks each hold two bits, and the test passes on any overlap, so
// either bit alone is enough.
bool AreaIsEchomail(const AreaTable& areas, int n) { return HasAttribute(areas, n, areaattr::kEchomail); }
bool AreaAllowsAnyName(const AreaTable& areas, int n, bool sysop) {
  return HasAttributeOrSysop(areas, n, areaattr::kAnyName, sysop);
}
bool AreaUsesRealNames(const AreaTable& areas, int n, bool sysop) {
  return HasAttributeOrSysop(areas, n, areaattr::kRealNames, sysop);
}
bool AreaUsesAliases(const AreaTable& areas, int n, bool sysop) {
  return HasAttributeOrSysop(areas, n, areaattr::kAliases, sysop);
}
bool AreaPacksAll(const AreaTable& areas, int n) { return HasAttribute(areas, n, areaattr::kPackAll); }
bool AreaAttribute2000(const AreaTable& areas, int n, bool sysop) {
  return HasAttributeOrSysop(areas, n, areaattr::kAttr2000, sysop);
}
bool AreaIsDivision(const AreaTable& areas, int n) { return HasAttribute(areas, n, areaattr::kDivision); }

bool AreaIsFido(const AreaTable& areas, int n) {
  const AreaEntry* e = Entry(areas, n);
  // Only base type 1 counts as Fido; every other value, including 0, does not.
  return e && e->baseType == areafile::kBaseTypeFido;
}

bool AreaUsable(const AreaTable& areas, int n) {
  const AreaEntry* e = Entry(areas, n);
  // `complete` is set only when the full 66-byte fixed part was read. An offset past the end of
  // the data file also leaves it false.
  return e && e->complete && !AreaIsDivision(areas, n);
}

std::string AreaTag(const AreaTable& areas, int n) { return String(areas, n, &AreaEntry::tagOfs); }
std::string AreaDescription(const AreaTable& areas, int n) {
  return String(areas, n, &AreaEntry::descOfs);
}
std::string AreaPath(const AreaTable& areas, int n) { return String(areas, n, &AreaEntry::pathOfs); }
std::string AreaAccess(const AreaTable& areas, int n) { return String(areas, n, &AreaEntry::accessOfs); }
std::string AreaOrigin(const AreaTable& areas, int n) { return String(areas, n, &AreaEntry::originOfs); }
std::string AreaBarricade(const AreaTable& areas, int n) {
  return String(areas, n, &AreaEntry::barricadeOfs);
}

void RecordEchoToss(platform::FileSystem& fs, const std::string& log, const AreaTable& areas,
                    int n) {
  // An unknown area number writes nothing and does not create the log.
  if (!Entry(areas, n)) return;
  platform::FileHandle f;
  // Creating the log is tried only when appending fails. If both fail, the toss is not recorded.
  if (fs.OpenAppend(log, f) != platform::fserr::kOk &&
      fs.Create(log, platform::kModeReadWrite, f) != platform::fserr::kOk)
    return;
  // Linux tossers read a CR as part of the tag: lines end in LF alone.
  const std::string line = AreaTag(areas, n) + "\n";
  // The write's result is not checked, so a short write goes unnoticed.
  fs.Write(f, line.data(), line.size());
  fs.Close(f);
}

}  // namespace brim
