/*
 * Maps code page 437 bytes to Unicode glyphs through two tables, and maps glyphs back by a linear
 * search.
 */
#include "platform/cp437.h"

namespace brim::platform {
namespace {

// Glyphs of bytes 0-31 and 127-255; 32-126 are ASCII.
constexpr char16_t kLow[] =
    u" ☺☻♥♦♣♠•◘○◙♂♀♪♫☼►◄↕‼¶§▬↨↑↓→←∟↔▲▼";
constexpr char16_t kHigh[] =
    u"⌂"
    u"ÇüéâäàåçêëèïîìÄÅ"
    u"ÉæÆôöòûùÿÖÜ¢£¥₧ƒ"
    u"áíóúñÑªº¿⌐¬½¼¡«»"
    u"░▒▓│┤╡╢╖╕╣║╗╝╜╛┐"
    u"└┴┬├─┼╞╟╚╔╩╦╠═╬╧"
    u"╨╤╥╙╘╒╓╫╪┘┌█▄▌▐▀"
    u"αßΓπΣσµτΦΘΩδ∞φε∩"
    u"≡±≥≤⌠⌡÷≈°∙·√ⁿ²■\u00A0";
// Each count is the table's glyphs plus the terminating null: 32 for bytes 0-31 and 129 for bytes
// 127-255.
static_assert(sizeof kLow / sizeof kLow[0] == 33 && sizeof kHigh / sizeof kHigh[0] == 130);

}  // namespace

char32_t Cp437ToUnicode(uint8_t b) {
  if (b < 32) return kLow[b];
  if (b < 127) return b;
  return kHigh[b - 127];
}

int UnicodeToCp437(char32_t c) {
  if (c >= 32 && c < 127) return static_cast<int>(c);
  // Only bytes 128-255 are searched, so control-byte glyphs and byte 127 give -1.
  for (int b = 128; b < 256; ++b)
    if (kHigh[b - 127] == c) return b;
  return -1;
}

}  // namespace brim::platform
