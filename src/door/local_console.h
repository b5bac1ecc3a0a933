// Lines for the sysop only: written on the local screen (never to the
// caller) and, on a headless console, to standard error.
#pragma once

#include <string_view>

namespace brim {

struct Terminal;

// The text and a line end on the local screen, as plain text.
void LocalConsoleLine(Terminal& term, std::string_view text);

}  // namespace brim
