// The message area table: every area of the BBS's area index, numbered from
// 1 in index order, with its attribute tests and strings. Loaded once at
// start-up and read-only afterwards; the area number is the area's name
// everywhere in the door.
//
// Area numbers outside 1..AreaCount are answered with false and empty
// strings. A division marker keeps its number but has no strings and is no
// message area. An area whose record could not be read whole is kept (so
// that numbering holds) but is not usable: AreaUsable is false and nothing
// may open it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/file_system.h"
#include "util/date_format.h"

namespace brim {

struct Terminal;

struct AreaEntry {
  uint16_t overrideCount = 0;
  uint16_t heapSize = 0;
  uint16_t accessOfs = 0, pathOfs = 0, tagOfs = 0, descOfs = 0, originOfs = 0;
  uint16_t attributes = 0;
  util::NetAddress primaryAddress, secondaryAddress;
  uint16_t baseType = 0;
  uint16_t barricadeOfs = 0;
  std::vector<uint8_t> heap;  // the area's string heap, as far as it was read
  bool complete = false;      // the whole fixed part was read
};

struct AreaTable {
  std::vector<AreaEntry> entries;  // entries[n - 1] is area n
  int Count() const { return static_cast<int>(entries.size()); }
};

// Attribute bits of an area record.
namespace areaattr {
inline constexpr uint16_t kPrivate = 0x0001;
inline constexpr uint16_t kPublic = 0x0002;
inline constexpr uint16_t kNetmail = 0x0008;
inline constexpr uint16_t kEchomail = 0x0010 | 0x0020;
inline constexpr uint16_t kAnyName = 0x0040;
inline constexpr uint16_t kRealNames = 0x0100;
inline constexpr uint16_t kAliases = 0x0200;
inline constexpr uint16_t kPackAll = 0x0800;
inline constexpr uint16_t kAttr2000 = 0x2000;
inline constexpr uint16_t kDivision = 0x4000 | 0x8000;
}  // namespace areaattr

// Offsets in the index and area data files.
namespace areafile {
inline constexpr size_t kIndexRecordSize = 24;
inline constexpr size_t kIndexDataOffset = 20;
inline constexpr size_t kFixedSize = 66;
inline constexpr size_t kOverrideCount = 2, kHeapSize = 4;
inline constexpr size_t kAccessOfs = 10, kPathOfs = 12, kTagOfs = 14, kDescOfs = 16;
inline constexpr size_t kOriginOfs = 18, kAttributes = 24;
inline constexpr size_t kPrimaryAddress = 26, kSecondaryAddress = 34;
inline constexpr size_t kBaseType = 44, kBarricadeOfs = 52;
inline constexpr size_t kOverrideSize = 8;
inline constexpr size_t kOverrideCode = 0, kOverrideAccessOfs = 4;
inline constexpr uint16_t kBaseTypeFido = 1;
}  // namespace areafile

// The area index: areaBase + ".idx", or startDir + "\marea.idx" with Desqview.
std::string AreaIndexName(const std::string& areaBase, bool desqview, const std::string& startDir);
// Reads the area index `indexName` and the area data file (areaBase +
// ".dat"), both opened in `readMode`, into `areas`. An index that cannot be
// opened leaves 0 areas; a data file that cannot be opened ends the door
// (fatal error-log entry, level 255).
void LoadAreaTable(Terminal& term, platform::OpenMode readMode, const std::string& indexName,
                   const std::string& areaBase, AreaTable& areas);

int AreaCount(const AreaTable& areas);

// Attribute tests. "Or sysop": also true when `sysop` (the caller passes
// IsSysop).
bool AreaAllowsPrivate(const AreaTable& areas, int n, bool sysop);  // 0x0001, or sysop
bool AreaAllowsPublic(const AreaTable& areas, int n, bool sysop);   // 0x0002, or sysop
bool AreaIsNetmail(const AreaTable& areas, int n);      // 0x0008
bool AreaIsEchomail(const AreaTable& areas, int n);     // 0x0010 or 0x0020
bool AreaAllowsAnyName(const AreaTable& areas, int n, bool sysop);  // 0x0040, or sysop
bool AreaUsesRealNames(const AreaTable& areas, int n, bool sysop);  // 0x0100, or sysop
bool AreaUsesAliases(const AreaTable& areas, int n, bool sysop);    // 0x0200, or sysop
bool AreaPacksAll(const AreaTable& areas, int n);       // 0x0800 (no sysop rule)
bool AreaAttribute2000(const AreaTable& areas, int n, bool sysop);  // 0x2000, or sysop
bool AreaIsDivision(const AreaTable& areas, int n);     // 0x4000 or 0x8000
// Base type 1: a directory of Fido message files; otherwise a Squish base.
bool AreaIsFido(const AreaTable& areas, int n);
// False for numbers outside the table, division markers and areas whose
// record could not be read whole: such an area must never be opened.
bool AreaUsable(const AreaTable& areas, int n);

// The area's strings from its heap.
std::string AreaTag(const AreaTable& areas, int n);
std::string AreaDescription(const AreaTable& areas, int n);
std::string AreaPath(const AreaTable& areas, int n);
std::string AreaAccess(const AreaTable& areas, int n);
std::string AreaOrigin(const AreaTable& areas, int n);
std::string AreaBarricade(const AreaTable& areas, int n);

// Appends a line holding the area's tag, ended by LF, to the echo toss log,
// creating the log when it cannot be opened for appending. Write failures
// are ignored.
void RecordEchoToss(platform::FileSystem& fs, const std::string& echoTossLog,
                    const AreaTable& areas, int n);

}  // namespace brim
