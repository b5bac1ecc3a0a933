/*
 * Loads the system parameter file: checks its size, reads the 829-byte fixed part, seeks to the
 * heap offset in bytes 2-3 and reads the rest as the string heap. Each setting is a 16-bit heap
 * offset resolved with HeapString, so an offset past the heap gives an empty string. Any failure
 * ends the program through Unusable. The sysop and system names are then cut and copied into the
 * runtime settings.
 */
#include "bbs/system_params.h"

#include <cstdint>
#include <vector>

#include "bbs/bbs_file.h"
#include "door/caller_info.h"
#include "door/logs.h"
#include "door/terminal.h"
#include "platform/program_exit.h"
#include "util/bytes.h"
#include "util/strings.h"

namespace brim {
namespace {

// Stops the door: nothing further can be located without these values.
[[noreturn]] void Unusable(Terminal& term, const std::string& path) {
  ErrorLog(term, "Cannot use system parameter file " + path, 255, true);
  EndProgram(255);  // ErrorLog ends the program; this only tells the compiler
}

// The fixed part and the string heap, or nothing when the file is unusable.
bool ReadPrmFile(StoreEnv& files, platform::FileHandle& f, std::vector<uint8_t>& fixed,
                 std::vector<uint8_t>& heap) {
  auto& fs = files.fs;
  uint64_t size = 0;
  // A failed size query and a file shorter than the fixed part are both rejected before any read.
  if (fs.Size(f, size) != platform::fserr::kOk || size < prm::kFixedSize) return false;
  fixed.assign(prm::kFixedSize, 0);
  if (ReadUpTo(files, f, fixed.data(), fixed.size()) != fixed.size()) return false;
  const uint16_t heapOfs = util::GetU16(fixed, prm::kHeapOffset);
  // An offset equal to the size passes and gives an empty heap; with size 1000 and offset 900 the
  // heap is 100 bytes.
  if (heapOfs > size || fs.Seek(f, heapOfs) != platform::fserr::kOk) return false;
  heap.assign(static_cast<size_t>(size - heapOfs), 0);
  // The heap keeps only the bytes that arrived, so a short read shortens the heap instead of
  // leaving zero padding.
  heap.resize(ReadUpTo(files, f, heap.data(), heap.size()));
  return true;
}

}  // namespace

void getprmstrings(Terminal& term, platform::OpenMode readMode, const std::string& prmPath,
                   SystemParams& params, RuntimeSettings& runtime) {
  const std::string& path = prmPath;
  platform::FileHandle f;
  if (!OpenBbsFile(term.files, readMode, path, f)) {
    // This entry is not fatal; Unusable then writes the fatal one.
    ErrorLog(term, "IO error on  " + path, 255, false);
    Unusable(term, path);
  }
  std::vector<uint8_t> fixed, heap;
  const bool ok = ReadPrmFile(term.files, f, fixed, heap);
  // The handle is closed before the result is checked, so an unusable file is not left open when
  // the door stops.
  term.files.fs.Close(f);
  if (!ok) Unusable(term, path);

  // Captures fixed and heap by reference; every call happens below, while both are alive.
  auto str = [&](size_t field) { return HeapString(heap, util::GetU16(fixed, field)); };
  SystemParams& p = params;
  p.sysopName = str(prm::kSysopName);
  p.systemName = str(prm::kSystemName);
  p.sysPath = str(prm::kSysPath);
  p.userFileLoc = str(prm::kUserFileLoc);
  p.accessBase = str(prm::kAccessBase);
  p.echoTossLog = str(prm::kEchoTossLog);
  p.rootName = str(prm::kRootName);
  p.attachPath = str(prm::kAttachPath);
  p.areaBase = str(prm::kAreaBase);

  DebugLine(term.trace, "syspath " + p.sysPath);
  DebugLine(term.trace, "sysopname " + p.sysopName);
  DebugLine(term.trace, "system name " + p.systemName);
  DebugLine(term.trace, "userfileloc " + p.userFileLoc);

  p.sysopName30 = util::Cut(p.sysopName, 30);
  p.systemName40 = util::Cut(p.systemName, 40);
  p.rootName80 = util::Cut(p.rootName, 80);
  p.echoTossLog255 = util::Cut(p.echoTossLog, 255);
  runtime.sysopName = p.sysopName30;
  runtime.bbsName = p.systemName40;
}

}  // namespace brim
