// The spine of a door run: start-up in its fixed order, the main menu loop
// and the orderly shutdown.
//
// Only Q (or the download's automatic logoff) and a lost connection seen by
// the main loop lead to the shutdown, which saves the caller's settings and
// empties the work directory. Everything that ends the program earlier
// (time limit, carrier, sysop keys, fatal errors) throws ProgramExit out of
// DoorMain with the shutdown not run.
#pragma once

#include <cstdint>
#include <string>

namespace brim {

struct Door;

// The whole session.
void DoorMain(Door& door);
// Configuration, debug trace, runtime, BBS files and the caller's settings.
void StartUp(Door& door);

// The main menu's protocol, archiver and size texts from the current
// choices.
void BuildStatusTexts(Door& door);
// Draws the main menu with its status texts and prompt.
void DrawMainMenu(Door& door);
// Acts on one upper-cased main menu key.
void RunMainCommand(Door& door, uint8_t key);
// Saves the settings, empties the work directory, returns to the start
// directory.
void Shutdown(Door& door);

}  // namespace brim
