// The caller's archiver: the choice screen, finding the archiver and
// unarchiver programs (door.transfer), and archiving a packet over its list
// file. A program that cannot be found ends the door (exit code 255).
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

#include "transfer/archivers.h"

namespace brim {

struct Door;

// True for the four choices above (judged by the low byte, as stored
// settings are).
bool IsValidArchiver(int32_t choice);

// True for a valid choice whose programs are named and found (for Zip the
// unarchiver too).
bool ArchiverAvailable(Door& door, int32_t choice);

// At start-up: the choice screen when the stored choice is not valid or its
// programs are missing while another archiver works, then both programs are
// found (a missing one ends the door).
void ResolveArchiver(Door& door);
// The choice screen: offers the archivers that work, marks the current one;
// Enter, ESC or Q keep it. Sets door.user.archiver and finds both programs
// again.
void PickArchiver(Door& door);
// The host path of the program (current directory, then each PATH
// directory). When there is none the caller is told and the door ends with
// a fatal error-log entry at level 255.
std::string FindProgram(Door& door, std::string_view name);
// Deletes an old packet, runs the archiver over `listFile`, and gives true
// when it could be started and door.session.packetName exists afterwards.
bool ArchivePacket(Door& door, std::string_view listFile);

// The host paths of the bulletins the caller asked for and the sysop named,
// for a list file: welcome, latest, logoff, new files.
std::vector<std::string> ChosenBulletins(const Door& door);
// Appends `line` to the list file `list`, creating it when missing; a list
// that cannot be opened is left as it is.
void AppendListLine(Door& door, std::string_view list, std::string_view line);

}  // namespace brim
