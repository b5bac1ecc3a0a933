// Loading the area table from the index and the area data file.
#include <new>
#include <string>
#include <vector>

#include "bbs/area_table.h"
#include "bbs/bbs_file.h"
#include "door/logs.h"
#include "door/terminal.h"
#include "platform/program_exit.h"
#include "util/bytes.h"
#include "util/strings.h"

namespace brim {
namespace {

// An override whose code is one of these replaces the area's access string offset.
constexpr uint16_t kAccessOverrideCodes[] = {421, 404, 405};

// The index file's whole records; false when it cannot be opened.
bool ReadIndex(Terminal& term, platform::OpenMode readMode, const std::string& name,
               std::vector<uint8_t>& index) {
  auto& fs = term.files.fs;
  platform::FileHandle f;
  const bool opened = OpenBbsFile(term.files, readMode, name, f);
  // An index that cannot be opened is logged but does not end the door, unlike the data file in
  // LoadAreaTable. The table then has no areas.
  if (!opened) ErrorLog(term, "IO error on " + name, 255, false);
  DebugLine(term.trace, "index file reset");
  if (!opened) return false;

  uint64_t size = 0;
  // The size is rounded down to whole 24-byte records, so a 100-byte index holds 4 records and its
  // last 4 bytes are ignored. If the size query fails, size stays 0 and there are no areas.
  fs.Size(f, size);
  try {
    index.assign(static_cast<size_t>(size / areafile::kIndexRecordSize) *
                     areafile::kIndexRecordSize,
                 0);
  } catch (const std::bad_alloc&) {
    ErrorLog(term, "No memory for index array", 255, true);
  }
  // A short read leaves the rest of the buffer as zeros, so those records point at data offset 0.
  // The record count still comes from the size, not from `got`.
  const size_t got = ReadUpTo(term.files, f, index.data(), index.size());
  // A close error is logged, and the index that was read is still used.
  if (fs.Close(f) != platform::fserr::kOk)
    ErrorLog(term, "ioerror closing indexfile ", 255, false);
  DebugLine(term.trace, "index recs loaded - " + util::IntToStr(got / areafile::kIndexRecordSize));
  DebugLine(term.trace, "Total is - " + util::IntToStr(index.size() / areafile::kIndexRecordSize));
  return true;
}

void DecodeFixedPart(const std::vector<uint8_t>& b, AreaEntry& e) {
  using namespace areafile;
  // Reads four consecutive 16-bit values starting at `at`.
  auto address = [&](size_t at) {
    return util::NetAddress{util::GetU16(b, at), util::GetU16(b, at + 2), util::GetU16(b, at + 4),
                            util::GetU16(b, at + 6)};
  };
  // ReadArea zero-fills the buffer, so fields past the bytes actually read decode as 0.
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
void ApplyOverrides(Terminal& term, platform::FileHandle& dat, AreaEntry& e) {
  using namespace areafile;
  // The override entries sit right after the fixed part, so this read depends on where the fixed
  // read left the file position. A short read leaves zero entries, and code 0 matches none of
  // kAccessOverrideCodes.
  std::vector<uint8_t> overrides(size_t{e.overrideCount} * kOverrideSize, 0);
  if (ReadUpTo(term.files, dat, overrides.data(), overrides.size()) < overrides.size())
    DebugLine(term.trace, "blockread error orides-readarea");
  for (size_t at = 0; at < overrides.size(); at += kOverrideSize) {
    // Each 8-byte entry holds its code at byte 0 and the replacement access offset at byte 4.
    const uint16_t code = util::GetU16(overrides, at + kOverrideCode);
    for (uint16_t c : kAccessOverrideCodes)
      if (code == c) e.accessOfs = util::GetU16(overrides, at + kOverrideAccessOfs);
  }
}

void ReadArea(Terminal& term, platform::FileHandle& dat, uint64_t datSize, uint32_t offset,
              AreaEntry& e) {
  using namespace areafile;
  // An offset beyond the data file leaves the entry at its defaults, marked incomplete, so
  // AreaUsable refuses it. An offset equal to the size passes this test but then reads nothing.
  if (offset > datSize || term.files.fs.Seek(dat, offset) != platform::fserr::kOk) {
    DebugLine(term.trace, "error seeking marea record");
    return;
  }
  std::vector<uint8_t> fixed(kFixedSize, 0);
  const size_t got = ReadUpTo(term.files, dat, fixed.data(), fixed.size());
  DecodeFixedPart(fixed, e);
  // Only a full 66-byte read makes the area usable. The overrides and heap are still read for a
  // short record.
  e.complete = got == kFixedSize;
  if (!e.complete)
    DebugLine(term.trace, "read area error MToGet " + util::IntToStr(kFixedSize) + " gotten " +
                        util::IntToStr(got));
  // The overrides sit between the fixed part and the heap, so they must be read before the heap.
  if (e.overrideCount != 0) ApplyOverrides(term, dat, e);
  // Division markers stop here with an empty heap, so all their strings are empty.
  if (e.attributes & areaattr::kDivision) return;
  // Only what was read is kept: bytes missing from a short record would
  // have read as zeros, which end a string just as the heap's end does.
  e.heap.assign(e.heapSize, 0);
  const size_t heapGot = ReadUpTo(term.files, dat, e.heap.data(), e.heap.size());
  if (heapGot < e.heap.size()) {
    DebugLine(term.trace, "blockread error stringz " + util::IntToStr(e.heapSize) + " " +
                        util::IntToStr(heapGot));
    e.heap.resize(heapGot);
  }
}

}  // namespace

std::string AreaIndexName(const std::string& areaBase, bool desqview, const std::string& startDir) {
  // With Desqview the index comes from the start directory: startDir "C:\DOOR" gives
  // "C:\DOOR\marea.idx".
  if (desqview) return startDir + "\\marea.idx";
  return areaBase + ".idx";
}

void LoadAreaTable(Terminal& term, platform::OpenMode readMode, const std::string& indexName,
                   const std::string& areaBase, AreaTable& areas) {
  DebugLine(term.trace, "load index and marea records");
  // The table is cleared first, so every early return leaves it empty rather than holding old
  // entries.
  areas.entries.clear();
  const std::string dataName = areaBase + ".dat";
  DebugLine(term.trace, "indexpath " + indexName);
  DebugLine(term.trace, "datapath  " + dataName);

  std::vector<uint8_t> index;
  // Without an index the door goes on with no areas.
  if (!ReadIndex(term, readMode, indexName, index)) return;

  platform::FileHandle dat;
  if (!OpenBbsFile(term.files, readMode, dataName, dat))
    ErrorLog(term, "IO error on " + dataName, 255, true);
  DebugLine(term.trace, "marea file reset");
  uint64_t datSize = 0;
  // The size lets ReadArea reject offsets past the end of the file before seeking.
  term.files.fs.Size(dat, datSize);

  const size_t count = index.size() / areafile::kIndexRecordSize;
  try {
    areas.entries.resize(count);
  } catch (const std::bad_alloc&) {
    // If there is no memory for the entries, the program ends with exit code 0.
    EndProgram(0);
  }
  for (size_t i = 0; i < count; ++i) {
    // Entry i is area i + 1. The 32-bit data offset is at byte 20 of each index record.
    const uint32_t offset =
        util::GetU32(index, i * areafile::kIndexRecordSize + areafile::kIndexDataOffset);
    ReadArea(term, dat, datSize, offset, areas.entries[i]);
  }
  // The close result is not checked.
  term.files.fs.Close(dat);
}

}  // namespace brim
