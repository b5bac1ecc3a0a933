// Running the outside programs the door relies on: archivers, unarchivers
// and the transfer driver. The door waits for each; meanwhile it touches
// neither the caller's port nor the local screen (output is flushed and the
// console suspended first, resumed afterwards).
//
// No shell is involved: the argument text is split on blanks. A program
// runs in the door's current directory. Archivers get /dev/null as standard
// input and write to the debug trace when it is on, else to /dev/null, so
// that nothing of theirs reaches the caller; the transfer driver gets the
// caller's connection as standard input and output (its messages go where
// an archiver's do), or on a telnet connection a socket pair that the door
// relays to it.
#pragma once

#include <string>
#include <string_view>

#include "platform/process.h"

namespace brim {

struct Terminal;
struct TransferState;

// An archiver or unarchiver run; started == false when it could not be run.
platform::ProgramResult RunArchiverProgram(Terminal& term, const std::string& program,
                                           std::string_view arguments);
// The transfer driver, on the caller's connection. What the caller sends
// in the second after it ends is read and dropped: the tail of the transfer.
platform::ProgramResult RunTransferDriver(Terminal& term, const std::string& program,
                                          std::string_view arguments);
// The caller's unarchiver (transfer.unarchiverProgram) over a reply packet;
// true when it could be started. Whether it extracted anything is for the
// caller of this to look for.
bool RunUnarchiver(Terminal& term, const TransferState& transfer, std::string_view arguments);

// The caller's unarchiver over a reply packet, run in the directory `dir`
// (a door name), bounded: no file it writes may grow past `limit` bytes,
// and it is stopped (with everything it started) as soon as the tree under
// `dir` takes more than `limit` bytes. The tree is looked at every 25 ms, so
// an unarchiver writing very fast can get one such interval past the limit
// before it is stopped; the caller removes what it wrote.
platform::ProgramResult RunBoundedUnarchiver(Terminal& term, const TransferState& transfer,
                                             std::string_view dir, std::string_view arguments,
                                             uint64_t limit);

}  // namespace brim
