// The node's work directory, where packets are built and replies arrive:
// WorkDirectory + "." + node, so that two nodes never share one. Packet
// files stay there until an upload in a remote session or the end of the
// session empties it.
#pragma once

namespace brim {

struct Door;

// Sets door.session.workDir and makes it the current directory, creating
// it when missing. A directory that cannot be created leaves the door in
// the start directory without a word; one that was created but cannot be
// entered is a fatal error (level 255).
void EnterWorkDirectory(Door& door);

// Removes everything in the work directory (files of any name, symbolic
// links without following them, directories with their contents) and
// returns to the start directory. A work
// directory that cannot be entered is left alone; a start directory that
// cannot be re-entered ends the program with exit code 250.
void CleanWorkDirectory(Door& door);

}  // namespace brim
