#include "bbs/edit_field.h"

#include "door/caller_io.h"
#include "door/terminal.h"

namespace brim {
namespace {

constexpr char kFill = '\xB0';
constexpr uint8_t kEnter = 13, kBackspace = 8, kEscape = 27;

void Back(Terminal& term, size_t count) { CursorLeft(term, static_cast<uint8_t>(count)); }

}  // namespace

void EditField(Terminal& term, std::string& text, uint8_t maxLength) {
  const size_t m = maxLength;
  if (text.size() > m) text.resize(m);
  WriteRaw(term, text);
  WriteRaw(term, std::string(m - text.size(), kFill));
  Back(term, m - text.size());
  size_t p = text.size();  // characters before the cursor

  for (;;) {
    const Key pressed = ReadKey(term);
    const uint8_t k = pressed.character;
    // A remote DEL comes flagged as an editing key; it is no character.
    if (pressed.edit.keyDelete) continue;
    if (k == kEnter) {
      // The shading marks free room while typing; the answer stands alone.
      CursorRight(term, static_cast<uint8_t>(text.size() - p));
      WriteRaw(term, std::string(m - text.size(), ' '));
      return;
    }
    if (k == kBackspace) {
      if (p == 0) continue;
      Back(term, 1);
      text.erase(--p, 1);
      const std::string rest = text.substr(p) + kFill;
      WriteRaw(term, rest);
      Back(term, rest.size());
    } else if (k == kEscape) {
      if (text.empty()) continue;
      Back(term, p);
      WriteRaw(term, std::string(text.size(), kFill));
      Back(term, text.size());
      text.clear();
      p = 0;
    } else if (k >= 32 && k <= 134) {
      if (text.size() >= m) continue;
      text.insert(p, 1, static_cast<char>(k));
      WriteRaw(term, std::string_view(text).substr(p));
      ++p;
      Back(term, text.size() - p);
    }
  }
}

}  // namespace brim
