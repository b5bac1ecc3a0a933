// What an offline reader asks of the caller's area selection, in a form
// that does not depend on the packet format: the reply importers parse
// their reader's files into these, and the session applies them under the
// access rules (session/offline_config.h).
#pragma once

#include <string>
#include <vector>

namespace brim {

struct AreaChange {
  enum class Kind { Add, Drop, Reset };
  Kind kind = Kind::Add;
  int area = 0;  // the area number as the reader gave it; checked on use
  bool operator==(const AreaChange&) const = default;
};

// A reader's control file, read: its changes, or why it was refused whole.
struct AreaChangeFile {
  bool damaged = false;
  std::string problem;  // what was wrong, for the caller and the log
  std::vector<AreaChange> changes;
};

// A reader's list of the areas it wants, which replaces the selection.
struct AreaSelectionFile {
  bool damaged = false;
  std::string problem;
  bool changesAreas = false;  // false: the reader asks for no area change
  std::vector<std::string> tags;
};

}  // namespace brim
