/*
 * Drops keys until one, taken upper-cased, is Enter, a digit 1-9 or a listed letter, then echoes
 * that key and returns it.
 */
#include "bbs/menu_choice.h"

#include <string>

#include "door/caller_io.h"
#include "util/strings.h"

namespace brim {

uint8_t ReadMenuChoice(Terminal& term, std::string_view letters) {
  for (;;) {
    const auto k = static_cast<uint8_t>(util::UpperChar(static_cast<char>(GetKey(term))));
    const bool letter = k != 0 && letters.find(static_cast<char>(k)) != std::string_view::npos;
    if (k == 13 || IsListDigit(k) || letter) {
      WriteRaw(term, std::string(1, static_cast<char>(k)));
      return k;
    }
  }
}

}  // namespace brim
