// The key prompt of the area menus: waits for Enter, a digit 1-9 or one of
// the given letters (the key is taken upper-cased) and echoes it.
#pragma once

#include <cstdint>
#include <string_view>

namespace brim {

struct Terminal;

uint8_t ReadMenuChoice(Terminal& term, std::string_view letters);

inline bool IsListDigit(uint8_t k) { return k >= '1' && k <= '9'; }

}  // namespace brim
