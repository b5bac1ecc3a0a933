/*
 * Draws the text byte by byte through screen.Put rather than the ANSI renderer, then sends the
 * same text to the console's Message.
 */
#include "door/local_console.h"

#include <string>

#include "door/terminal.h"

namespace brim {

void LocalConsoleLine(Terminal& term, std::string_view text) {
  for (char c : text) term.screen.Put(static_cast<uint8_t>(c));
  term.screen.Put('\r');
  term.screen.Put('\n');
  term.os.console.Message(std::string(text) + "\n");
}

}  // namespace brim
