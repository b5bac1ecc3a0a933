// Offline configuration: the area changes a caller's reader sends in a
// reply packet (QWK control messages, QWKE's TODOOR.EXT, Blue Wave's .olc
// or .pdq), applied to the caller's selection (user.areas) under the
// same rules as the area selection menu.
//
// What a caller may rely on: an area the caller may not use is never
// selected this way; a damaged reader file changes nothing; with the
// sysop's `noconfig` on nothing changes at all. Every change and every
// refusal is written to the activity log and kept for the import's
// summary. The selection is saved with the caller's other settings at the
// end of the session. Access checks open areas: afterwards the door's open area may
// have changed (it is closed again after a reset).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "bbs/area_changes.h"
#include "packet/packet_context.h"

namespace brim {

class OfflineConfig {
 public:
  // `turnedOff`: the sysop's noconfig setting.
  OfflineConfig(CallerAreas& caller, bool turnedOff) : c_(caller), turnedOff_(turnedOff) {}

  // False when the sysop turned offline configuration off; the caller is
  // told so the first time.
  bool Allowed();

  // One change by area number: Add selects a usable area, Drop deselects,
  // Reset moves the caller's lastread pointer to the area's highest message.
  void Apply(const AreaChange& change);
  // Every change of a reader's file, or none when it is damaged.
  void Apply(const AreaChangeFile& file, std::string_view fileName);
  // The selection becomes the usable areas the file names, when it asks
  // for area changes at all; unknown and forbidden tags are skipped.
  void Apply(const AreaSelectionFile& file, std::string_view fileName);

  // Logs one line of the import's summary and keeps it for showing.
  void Report(const std::string& line);
  // Shows every line kept, for an import that ends without its summary.
  void Show() const;

  // Everything shown so far, in order: the lines of the import's summary.
  const std::vector<std::string>& Reported() const { return reported_; }

 private:
  std::string AreaName(int area) const;
  void Add(int area);
  void Drop(int area);
  void Reset(int area);

  CallerAreas& c_;
  bool turnedOff_;
  bool toldOff_ = false;
  std::vector<std::string> reported_;
};

// Reads a reader's file whole (at most 1 MB); false when it is missing, a
// symbolic link, too big or unreadable.
bool ReadReaderFile(Terminal& term, std::string_view name, std::string& bytes);

}  // namespace brim
