// EditField: the one-line input field of the door's full-screen menus (area
// lists, lastread answers, package size, single area number).
//
// The field is drawn at the cursor: the text, then one 0xB0 block for every
// free position. Typing appends at the cursor, Backspace removes the
// character before it, ESC empties the field; Enter ends the edit. The text
// never grows beyond `maxLength`; a longer starting text is cut to it.
#pragma once

#include <cstdint>
#include <string>

namespace brim {

struct Terminal;

// Edits `text` in place on the current line until the caller presses Enter.
void EditField(Terminal& term, std::string& text, uint8_t maxLength);

}  // namespace brim
