// The body of the protocol and archiver choice screens: the entries the BBS
// can serve, one a row, the caller's current choice marked, and a key loop
// that takes an offered letter, keeps the current choice on Enter, ESC or Q,
// and answers a letter the BBS cannot serve with a line saying so.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace brim {

struct Terminal;

struct ChoiceEntry {
  char key;           // upper case
  std::string label;  // as the screen shows it, e.g. "[Z] Zip "
  std::string name;   // for the "not available" line, e.g. "Rar"
  int32_t value;
  bool available;
};

// Draws the available entries at `column` from `firstRow` on and reads keys.
// Gives the value picked, or nothing when the caller kept `current` (only
// possible while `current` is one of the available entries). With no
// entry available it says so, waits for a key and gives nothing.
std::optional<int32_t> RunChoiceScreen(Terminal& term, int column, int firstRow,
                                       const std::vector<ChoiceEntry>& entries, int32_t current);

}  // namespace brim
