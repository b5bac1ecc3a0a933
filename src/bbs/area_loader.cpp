// Loading the area table from the index and the area data file.
#include <new>
#include <string>
#include <vector>

#include "bbs/area_table.h"
#include "bbs/bbs_file.h"
#include "door/logs.h"
#include "platform/program_exit.h"
#include "session/door_context.h"
#include "util/bytes.h"
#include "util/strings.h"

namespace brim {
namespace {

constexpr uint16_t kAccessOverrideCodes[] = {421, 404, 405};

std::string IndexName(const Door& door) {
  if (door.config.Desqview) return door.session.startDir + "\\marea.idx";
  return door.params.areaBase + ".idx";
}

// The index file's whole records; false when it cannot be opened.
bool ReadIndex(Door& door, const std::string& name, std::vector<uint8_t>& index) {
  auto& fs = door.os.fs;
  platform::FileHandle f;
  const bool opened = OpenBbsFile(door.store, static_cast<platform::OpenMode>(door.config.ReadMode), name, f);
  if (!opened) ErrorLog(door, "IO error on " + name, 255, false);
  DebugLine(door, "index file reset");
  if (!opened) return false;

  uint64_t size = 0;
  fs.Size(f, size);
  try {
    index.assign(static_cast<size_t>(size / areafile::kIndexRecordSize) *
                     areafile::kIndexRecordSize,
                 0);
  } catch (const std::bad_alloc&) {
    ErrorLog(door, "No memory for index array", 255, true);
  }
  const size_t got = ReadUpTo(door.store, f, index.data(), index.size());
  if (fs.Close(f) != platform::fserr::kOk)
    ErrorLog(door, "ioerror closing indexfile ", 255, false);
  DebugLine(door, "index recs loaded - " + util::IntToStr(got / areafile::kIndexRecordSize));
  DebugLine(door, "Total is - " + util::IntToStr(index.size() / areafile::kIndexRecordSize));
  return true;
}

void DecodeFixedPart(const std::vector<uint8_t>& b, AreaEntry& e) {
  using namespace areafile;
  auto address = [&](size_t at) {
    return util::NetAddress{util::GetU16(b, at), util::GetU16(b, at + 2), util::GetU16(b, at + 4),
                            util::GetU16(b, at + 6)};
  };
  e.overrideCount = util::GetU16(b, kOverrideCount);
  e.heapSize = util::GetU16(b, kHeapSize);
  e.accessOfs = util::GetU16(b, kAccessOfs);
  e.pathOfs = util::GetU16(b, kPathOfs);
  e.tagOfs = util::GetU16(b, kTagOfs);
  e.descOfs = util::GetU16(b, kDescOfs);
  e.originOfs = util::GetU16(b, kOriginOfs);
  e.attributes = util::GetU16(b, kAttributes);
  e.primaryAddress = address(kPrimaryAddress);
  e.secondaryAddress = address(kSecondaryAddress);
  e.baseType = util::GetU16(b, kBaseType);
  e.barricadeOfs = util::GetU16(b, kBarricadeOfs);
}

// The access overrides: the last entry with one of the access codes wins.
void ApplyOverrides(Door& door, platform::FileHandle& dat, AreaEntry& e) {
  using namespace areafile;
  std::vector<uint8_t> overrides(size_t{e.overrideCount} * kOverrideSize, 0);
  if (ReadUpTo(door.store, dat, overrides.data(), overrides.size()) < overrides.size())
    DebugLine(door, "blockread error orides-readarea");
  for (size_t at = 0; at < overrides.size(); at += kOverrideSize) {
    const uint16_t code = util::GetU16(overrides, at + kOverrideCode);
    for (uint16_t c : kAccessOverrideCodes)
      if (code == c) e.accessOfs = util::GetU16(overrides, at + kOverrideAccessOfs);
  }
}

void ReadArea(Door& door, platform::FileHandle& dat, uint64_t datSize, uint32_t offset,
              AreaEntry& e) {
  using namespace areafile;
  if (offset > datSize || door.os.fs.Seek(dat, offset) != platform::fserr::kOk) {
    DebugLine(door, "error seeking marea record");
    return;
  }
  std::vector<uint8_t> fixed(kFixedSize, 0);
  const size_t got = ReadUpTo(door.store, dat, fixed.data(), fixed.size());
  DecodeFixedPart(fixed, e);
  e.complete = got == kFixedSize;
  if (!e.complete)
    DebugLine(door, "read area error MToGet " + util::IntToStr(kFixedSize) + " gotten " +
                        util::IntToStr(got));
  if (e.overrideCount != 0) ApplyOverrides(door, dat, e);
  if (e.attributes & areaattr::kDivision) return;
  // Only what was read is kept: bytes missing from a short record would
  // have read as zeros, which end a string just as the heap's end does.
  e.heap.assign(e.heapSize, 0);
  const size_t heapGot = ReadUpTo(door.store, dat, e.heap.data(), e.heap.size());
  if (heapGot < e.heap.size()) {
    DebugLine(door, "blockread error stringz " + util::IntToStr(e.heapSize) + " " +
                        util::IntToStr(heapGot));
    e.heap.resize(heapGot);
  }
}

}  // namespace

void LoadAreaTable(Door& door) {
  DebugLine(door, "load index and marea records");
  door.areas.entries.clear();
  const std::string indexName = IndexName(door);
  const std::string dataName = door.params.areaBase + ".dat";
  DebugLine(door, "indexpath " + indexName);
  DebugLine(door, "datapath  " + dataName);

  std::vector<uint8_t> index;
  // Without an index the door goes on with no areas.
  if (!ReadIndex(door, indexName, index)) return;

  platform::FileHandle dat;
  if (!OpenBbsFile(door.store, static_cast<platform::OpenMode>(door.config.ReadMode), dataName, dat)) ErrorLog(door, "IO error on " + dataName, 255, true);
  DebugLine(door, "marea file reset");
  uint64_t datSize = 0;
  door.os.fs.Size(dat, datSize);

  const size_t count = index.size() / areafile::kIndexRecordSize;
  try {
    door.areas.entries.resize(count);
  } catch (const std::bad_alloc&) {
    EndProgram(0);
  }
  for (size_t i = 0; i < count; ++i) {
    const uint32_t offset =
        util::GetU32(index, i * areafile::kIndexRecordSize + areafile::kIndexDataOffset);
    ReadArea(door, dat, datSize, offset, door.areas.entries[i]);
  }
  door.os.fs.Close(dat);
}

}  // namespace brim
