// Showing a screen file (ANSI art with pipe colour codes) to the caller and
// the local screen, byte for byte. Colours set by the file stay in force
// afterwards.
#pragma once

#include <string_view>

namespace brim {

struct Terminal;

// A name without "." gets ".ANS". A missing file gives the caller a message
// and returns; an unreadable one is skipped or cut short silently. With
// `pause`, the more prompt comes every 22 lines and ESC or N stops the show.
void ShowAnsiFile(Terminal& term, std::string_view name, bool pause);

}  // namespace brim
