// The main menu's D and S commands: the caller's new mail, packed in the
// session's format, archived and sent (or copied, in a local session).
//
// D takes every area of the caller's selection, S one area whose number the
// caller types. The command returns to the main menu on every path except
// two: a work directory it cannot enter ends the door (fatal error-log
// entry, exit code 255), and a successful transfer with automatic logoff
// sets door.session.quitRequested. Lastread pointers that the packing moved
// are put back when the packet could not be archived or sent, so no message
// is lost to a failed download.
#pragma once

#include <cstdint>

namespace brim {

struct Door;

// The free space a download needs on the work directory's file system.
inline constexpr uint64_t kDownloadFreeSpace = 500000;

// `key` is the main menu key, 'D' or 'S'.
void DownloadCommand(Door& door, char key);

}  // namespace brim
