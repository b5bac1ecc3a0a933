/*
 * Draws a column of entries and reads keys until the caller picks an available one or keeps the
 * current value. The protocol and archiver pickers build the entry list and supply the column, the
 * first row and the current value.
 */
#include "transfer/choice_screen.h"

#include "door/caller_io.h"
#include "util/strings.h"

namespace brim {
namespace {

constexpr uint8_t kEnter = 13, kEscape = 27;
constexpr char kCurrentMark[] = "(current)";

const ChoiceEntry* Find(const std::vector<ChoiceEntry>& entries, char key) {
  for (const ChoiceEntry& e : entries)
    if (e.key == key) return &e;
  return nullptr;
}

// The current value can be kept only when an available entry carries it, so Enter cannot keep a
// choice the BBS cannot serve.
bool CurrentOffered(const std::vector<ChoiceEntry>& entries, int32_t current) {
  for (const ChoiceEntry& e : entries)
    if (e.available && e.value == current) return true;
  return false;
}

// The row below the entries for what the caller needs to read.
void Note(Terminal& term, int column, int row, std::string_view text) {
  GotoXY(term, column, row);
  ClearToEol(term);
  Print(term, text);
}

}  // namespace

std::optional<int32_t> RunChoiceScreen(Terminal& term, int column, int firstRow,
                                       const std::vector<ChoiceEntry>& entries, int32_t current) {
  int row = firstRow;
  for (const ChoiceEntry& e : entries) {
    if (!e.available) continue;
    GotoXY(term, column, row++);
    Print(term, e.label);
    if (e.value == current) Print(term, kCurrentMark);
    NewLine(term);
  }
  // With entries drawn on rows 11 and 12, row is 13. The keep hint goes on row 14 and the "not
  // available" notes go on row 15.
  const int noteRow = row + 2;
  const bool keepable = CurrentOffered(entries, current);
  // No entry was drawn, so nothing could be picked or kept and the key loop below would never end.
  if (row == firstRow) {
    Note(term, column, noteRow - 1, "None is set up on this BBS; please tell the sysop.");
    GotoXY(term, column, noteRow);
    Pause(term);
    return std::nullopt;
  }
  if (keepable) Note(term, column, row + 1, "Enter, ESC or Q keeps the current choice.");
  // Parks the cursor on the last drawn row, ten columns in.
  GotoXY(term, column + 10, row - 1);
  for (;;) {
    const uint8_t k = GetKey(term);
    const char key = util::UpperChar(static_cast<char>(k));
    if (keepable && (k == kEnter || k == kEscape || key == 'Q')) return std::nullopt;
    const ChoiceEntry* e = Find(entries, key);
    if (!e) continue;
    if (e->available) return e->value;
    Note(term, column, noteRow, e->name + " is not available on this BBS.");
  }
}

}  // namespace brim
