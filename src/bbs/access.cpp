/*
 * Loads the access classes from accessBase + ".dat". The file holds a header with an identifier, a
 * class count and a record size, then the records, then a heap of strings. Each class record gives
 * a level and a name offset into that heap, and each whole record becomes one AccessClass in
 * `classes`, which is cleared first. A failed open or read is logged and loading goes on with
 * whatever bytes were read. A wrong identifier goes to ErrorLog.
 */
#include "bbs/access.h"

#include <algorithm>
#include <new>

#include "bbs/bbs_file.h"
#include "door/logs.h"
#include "door/terminal.h"
#include "util/bytes.h"
#include "util/strings.h"

namespace brim {
namespace {

// A 16-bit field of a class record; a record too short for it reads 0.
uint16_t RecordField(const std::vector<uint8_t>& records, size_t start, size_t size,
                     size_t field) {
  // The field must fit inside one record: with recordSize 4, a field at offset 4 reads 0 instead
  // of reading the next record's bytes.
  if (field + 2 > size) return 0;
  return util::GetU16(records, start + field);
}

}  // namespace

void LoadAccessClasses(Terminal& term, platform::OpenMode readMode, const std::string& accessBase,
                       AccessClasses& classes) {
  using namespace accessfile;
  auto& fs = term.files.fs;
  classes.classes.clear();
  platform::FileHandle f;
  const bool opened = OpenBbsFile(term.files, readMode, accessBase + ".dat", f);
  if (!opened) ErrorLog(term, "io error on access.dat", 255, false);

  std::vector<uint8_t> header(kHeaderSize, 0);
  // When the open fails or the read falls short, the header keeps zero bytes, so the identifier
  // check below reports the problem.
  if (!opened || ReadUpTo(term.files, f, header.data(), header.size()) < header.size())
    DebugLine(term.trace, "ioerror on blockread accessfile");
  if (util::GetU32(header, kIdOffset) != kIdentifier)
    ErrorLog(term, "header ID problem ", 254, true);

  const uint16_t count = util::GetU16(header, kCountOffset);
  const uint16_t recordSize = util::GetU16(header, kRecordSizeOffset);
  DebugLine(term.trace, "total classes " + util::IntToStr(count));

  // A file shorter than its header promises gives the records it holds.
  uint64_t size = 0, pos = 0;
  fs.Size(f, size);
  fs.Tell(f, pos);
  // This is computed in 64 bits so that 65535 * 65535 cannot overflow.
  const uint64_t promised = uint64_t{count} * recordSize;
  std::vector<uint8_t> records;
  try {
    // The buffer is capped at the bytes left after the header: if count 10 and recordSize 100
    // promise 1,000 bytes but only 600 remain, it holds 600.
    records.assign(static_cast<size_t>(std::min(promised, size > pos ? size - pos : 0)), 0);
  } catch (const std::bad_alloc&) {
    ErrorLog(term, "No memory for Class Array", 255, true);
  }
  records.resize(ReadUpTo(term.files, f, records.data(), records.size()));
  fs.Tell(f, pos);
  // Everything after the records, up to the end of the file, is the string heap.
  std::vector<uint8_t> heap(static_cast<size_t>(size > pos ? size - pos : 0), 0);
  heap.resize(ReadUpTo(term.files, f, heap.data(), heap.size()));
  if (fs.Close(f) != platform::fserr::kOk) ErrorLog(term, "error closing accessfile ", 255, false);

  // A zero record size yields no classes, and a partial trailing record is dropped: 650 bytes /
  // 100 gives 6 classes.
  const size_t whole = recordSize == 0 ? 0 : records.size() / recordSize;
  classes.classes.reserve(whole);
  for (size_t i = 0; i < whole; ++i) {
    const size_t start = i * recordSize;
    AccessClass c;
    c.level = RecordField(records, start, recordSize, kLevelOffset);
    // The name field is an offset into the heap, not text.
    c.name = HeapString(heap, RecordField(records, start, recordSize, kNameOffset));
    classes.classes.push_back(std::move(c));
  }
}

}  // namespace brim
