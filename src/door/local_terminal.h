// The sysop's ANSI renderer: every byte sent to the caller is rendered on
// the local text screen. It understands cursor moves (H f A B C D), erase
// (J K), colours (m) and save/restore (s u); every other sequence is
// dropped. The parser state lives in term.rt.terminal.
#pragma once

#include <cstdint>

#include "door/runtime_state.h"

namespace brim {

namespace platform {
class Screen;
}

struct Terminal;

// One byte onto `screen`.
void LocalTerminal(platform::Screen& screen, LocalTerminalState& state, uint8_t b);
// One byte onto the door's local screen; a bell rings the console.
void LocalTerminal(Terminal& term, uint8_t b);

}  // namespace brim
