// The caller's archiver: the choice screen, finding the archiver and
// unarchiver programs (kept in a TransferState), and archiving a packet over
// its list file. A program that cannot be found ends the door (exit code 255).
//
// ArchivePacket runs, in the current (work) directory,
//   <archiver> <add-arguments> <packetName><marker><list file>
// with the archiver's marker (" @", " !" for Arj) and the list file the
// packet format names.
// A list file names host paths, one a line, each ended with LF. Archivers
// add to an existing archive, so an old packet of that name is deleted
// first; the packet counts as made only when the file exists afterwards.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/platform.h"
#include "transfer/archivers.h"

namespace brim {

struct DoorConfig;
struct StoreEnv;
struct Terminal;
struct TransferState;

// True for the four choices above (judged by the low byte, as stored
// settings are).
bool IsValidArchiver(int32_t choice);

// True for a valid choice whose programs are named and found (for Zip the
// unarchiver too).
bool ArchiverAvailable(const platform::Platform& os, const DoorConfig& config, int32_t choice);

// At start-up: the choice screen when the stored choice is not valid or its
// programs are missing while another archiver works, then both programs are
// found into `transfer` (a missing one ends the door). Gives the choice to
// keep, by its low byte. The choice screen is drawn over protoarc.ans from
// `startDir`.
int32_t ResolveArchiver(Terminal& term, const DoorConfig& config, TransferState& transfer,
                        int32_t choice, std::string_view startDir);
// The choice screen: offers the archivers that work, marks `current`;
// Enter, ESC or Q keep it. Gives the new choice (`current` when kept) and,
// when that one works, finds both programs into `transfer` again.
int32_t PickArchiver(Terminal& term, const DoorConfig& config, TransferState& transfer,
                     int32_t current, std::string_view startDir);
// The host path of the program (current directory, then each PATH
// directory). When there is none the caller is told and the door ends with
// a fatal error-log entry at level 255.
std::string FindProgram(Terminal& term, std::string_view name);
// Deletes an old packet, runs the archiver program of `transfer` with the
// arguments of `archiver` over `listFile`, and gives true when it could be
// started and `packetName` exists afterwards.
bool ArchivePacket(Terminal& term, const DoorConfig& config, const TransferState& transfer,
                   int32_t archiver, std::string_view packetName, std::string_view listFile);

// The bulletins a caller asked for in the packet.
struct BulletinChoice {
  bool welcome = false, latest = false, logoff = false, newFiles = false;
};
// The host paths of the bulletins the caller asked for and the sysop named,
// for a list file: welcome, latest, logoff, new files.
std::vector<std::string> ChosenBulletins(const StoreEnv& files, const DoorConfig& config,
                                         const BulletinChoice& wanted);
// Appends `line` to the list file `list`, creating it when missing; a list
// that cannot be opened is left as it is.
void AppendListLine(StoreEnv& files, std::string_view list, std::string_view line);

}  // namespace brim
