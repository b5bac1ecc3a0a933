// SystemParams: the nine strings the door takes from the BBS's system
// parameter file, read once at start-up by getprmstrings and kept for the
// life of the process. Also fills the runtime's sysop and BBS names.
//
// The file: a fixed part of 829 bytes whose bytes 2-3 give the file offset
// of a string heap; each string setting is a 16-bit offset into that heap.
// The door cannot work without these values: a file that cannot be opened
// or read, is shorter than the fixed part or whose heap begins past its end
// stops the door through a fatal error-log entry (level 255).
#pragma once

#include <cstddef>
#include <string>

#include "platform/file_system.h"

namespace brim {

struct Terminal;
struct RuntimeSettings;

struct SystemParams {
  std::string sysopName, systemName, sysPath, userFileLoc, accessBase;
  std::string echoTossLog, rootName, attachPath, areaBase;
  // Cut copies.
  std::string sysopName30, systemName40, rootName80, echoTossLog255;
};

// Offsets in the fixed part of the file.
namespace prm {
inline constexpr size_t kFixedSize = 829;
inline constexpr size_t kHeapOffset = 2;
inline constexpr size_t kSysopName = 547;
inline constexpr size_t kSystemName = 549;
inline constexpr size_t kSysPath = 553;
inline constexpr size_t kUserFileLoc = 563;
inline constexpr size_t kAccessBase = 615;
inline constexpr size_t kEchoTossLog = 637;
inline constexpr size_t kRootName = 785;
inline constexpr size_t kAttachPath = 807;
inline constexpr size_t kAreaBase = 823;
}  // namespace prm

// Reads the file `prmPath`, opened in `readMode`, into `params` and sets
// runtime.sysopName and bbsName to the cut copies.
void getprmstrings(Terminal& term, platform::OpenMode readMode, const std::string& prmPath,
                   SystemParams& params, RuntimeSettings& runtime);

}  // namespace brim
