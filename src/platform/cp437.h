// Code page 437 shown as Unicode, for the local terminal display only; the
// caller always receives the bytes themselves.
#pragma once

#include <cstdint>

namespace brim::platform {

// The glyph of a byte as a PC text screen shows it (NUL as a blank).
char32_t Cp437ToUnicode(uint8_t b);
// The byte of a typed character, or -1 when code page 437 has none.
int UnicodeToCp437(char32_t c);

}  // namespace brim::platform
