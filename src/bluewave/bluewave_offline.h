// The Blue Wave reader's offline configuration in a reply packet: the
// ".olc" file (a text of [sections] and keyword=value lines) and the older
// binary ".pdq" file. Both carry the complete list of areas the caller
// wants, as echo tags, when their area-changes switch is on. Pure
// functions: bytes in, the reader's wish out, no files.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "bbs/area_changes.h"

namespace brim {

namespace bw {
inline constexpr size_t kPdqHeaderSize = 678;
inline constexpr size_t kPdqTagSize = 21;
inline constexpr size_t kPdqFlags = 676;
inline constexpr uint16_t kPdqAreaChanges = 0x0004;
}  // namespace bw

// The first section holds the global keywords, whatever its name (readers
// disagree on it); AreaChanges=yes|on|true makes every later section's name
// a tag the caller wants. Keywords ignore letter case, blanks and tabs
// around them are stripped, ";" starts a comment, unknown keywords are
// passed over. A line that is neither a section, a keyword line, a comment
// nor empty, or an AreaChanges value that is no yes or no, makes the file
// damaged.
AreaSelectionFile ParseOlc(std::string_view text);

// A 678-byte header whose word at 676 has 0x0004 for area changes, then one
// NUL-padded 21-byte tag per area wanted. A file shorter than its header,
// or with a part record after it, is damaged.
AreaSelectionFile ParsePdq(std::span<const uint8_t> bytes);

}  // namespace brim
