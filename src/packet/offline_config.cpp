/*
 * Applies the area changes a caller's reader sends to the caller's selection (c_.user.areas), a
 * fixed array of 200 slots that is kept without gaps. Every public Apply first passes Allowed.
 * Apply(AreaChange) checks that the area exists, then runs Add, Drop or Reset, and closes the open
 * base afterwards. Apply(AreaChangeFile) feeds each of a file's changes through that.
 * Apply(AreaSelectionFile) turns tags into area numbers, drops every selected area the file does
 * not name, then adds the named ones. Each outcome goes through Report, which logs it and keeps it
 * in order for Show and Reported.
 */
#include "packet/offline_config.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <span>

#include "bbs/area_menus.h"
#include "bbs/area_table.h"
#include "bbs/open_area.h"
#include "door/caller_io.h"
#include "door/logs.h"
#include "msgbase/file_access.h"
#include "packet/reply_import.h"
#include "util/bytes.h"
#include "util/strings.h"

namespace brim {
namespace {

// 1 << 20 is 1,048,576 bytes; a larger file is refused before any buffer is allocated.
constexpr int64_t kReaderFileMax = 1 << 20;

using Slots = std::array<int16_t, 200>;

// Selected areas without gaps, so that the selection menu, which stops at
// the first free slot, still sees all of them.
void Compact(Slots& slots) {
  // A stable partition keeps the selected areas in their order: {5,0,3,0} becomes {5,3,0,0}.
  std::stable_partition(slots.begin(), slots.end(), [](int16_t n) { return n != 0; });
}

// The first area whose tag is `tag`, letter case and blanks aside; 0 when none.
int AreaByTag(const AreaTable& areas, std::string_view tag) {
  const std::string wanted = util::UpperCase(util::TrimBlanks(tag));
  // A tag that is blank after trimming matches no area, so it is reported as "no such area".
  if (wanted.empty()) return 0;
  // Division markers are skipped, and the lowest matching area number wins.
  for (int n = 1; n <= AreaCount(areas); ++n)
    if (!AreaIsDivision(areas, n) && util::UpperCase(AreaTag(areas, n)) == wanted) return n;
  return 0;
}

}  // namespace

bool ReadReaderFile(Terminal& term, std::string_view name, std::string& bytes) {
  if (!ReplyFileReadable(term, name)) return false;
  StoreEnv& files = term.files;
  const int64_t size = FileSizeOf(files, name);
  // A negative size is refused like an oversized one.
  if (size < 0 || size > kReaderFileMax) return false;
  bytes.assign(static_cast<size_t>(size), '\0');
  // The file is read straight into the string's own storage, which was sized to the whole file
  // just above.
  std::span<uint8_t> buffer(reinterpret_cast<uint8_t*>(bytes.data()), bytes.size());
  SharedFile file{std::string(name), {}, 1};
  uint32_t got = 0;
  // With kNoFollow the open fails on a symbolic link, so such a file reads as unreadable.
  const bool read =
      OpenShared(files, file, 1, platform::kModeRead | platform::kNoFollow).ok() &&
      ReadShared(files, file, buffer, got).ok();
  // The file is closed whether or not the open and the read succeeded; only those two decide the
  // result.
  CloseQuiet(files, file);
  return read;
}

bool OfflineConfig::Allowed() {
  // toldOff_ makes the refusal reported once per OfflineConfig, however many files the import
  // applies.
  if (!turnedOff_) return true;
  if (!toldOff_) Report("Offline configuration is turned off on this BBS.");
  toldOff_ = true;
  return false;
}

void OfflineConfig::Report(const std::string& line) {
  LogLine(c_.term, "Offline config: " + line);
  reported_.push_back(line);
}

void OfflineConfig::Show() const {
  for (const std::string& line : reported_) PrintLine(c_.term, line);
}

std::string OfflineConfig::AreaName(int area) const {
  return "Area " + util::IntToStr(area) + " (" + AreaTag(c_.areas, area) + ")";
}

void OfflineConfig::Apply(const AreaChange& change) {
  if (!Allowed()) return;
  // An area that does not exist is refused before any access check, so no base is opened for it.
  if (!AreaUsable(c_.areas, change.area)) {
    Report("Area " + util::IntToStr(change.area) + " not changed: there is no such area");
    return;
  }
  switch (change.kind) {
    case AreaChange::Kind::Add: Add(change.area); break;
    case AreaChange::Kind::Drop: Drop(change.area); break;
    case AreaChange::Kind::Reset: Reset(change.area); break;
  }
  // The access checks opened the area; no lock is held past the change.
  CloseAndDispose(c_.open.currentBase);
}

void OfflineConfig::Apply(const AreaChangeFile& file, std::string_view fileName) {
  if (!Allowed()) return;
  // A damaged file gives one report and no change at all.
  if (file.damaged) {
    Report(std::string(fileName) + " is damaged (" + file.problem + "): no area changed");
    return;
  }
  // Each change is checked by itself, and the open base is closed after each one.
  for (const AreaChange& change : file.changes) Apply(change);
}

void OfflineConfig::Apply(const AreaSelectionFile& file, std::string_view fileName) {
  if (!Allowed()) return;
  if (file.damaged) {
    Report(std::string(fileName) + " is damaged (" + file.problem + "): no area changed");
    return;
  }
  // A file that does not ask for area changes leaves the selection alone and reports nothing.
  if (!file.changesAreas) return;
  std::vector<int> wanted;
  for (const std::string& tag : file.tags) {
    const int area = AreaByTag(c_.areas, tag);
    if (area == 0) {
      Report("Area " + util::TrimBlanks(tag) + " not added: there is no such area");
    } else if (!MayUseArea(c_, area)) {
      Report(AreaName(area) + " not added: you may not use it");
    } else if (std::find(wanted.begin(), wanted.end(), area) == wanted.end()) {
      wanted.push_back(area);
    }
  }
  CloseAndDispose(c_.open.currentBase);
  // The loop walks a copy of the slots, because Drop rewrites and compacts c_.user.areas while it
  // runs.
  for (const int16_t n : Slots(c_.user.areas))
    if (n != 0 && std::find(wanted.begin(), wanted.end(), n) == wanted.end()) Drop(n);
  // Add checks access again and skips an area that is still selected, so a kept area is neither
  // added twice nor reported.
  for (const int n : wanted) Add(n);
  CloseAndDispose(c_.open.currentBase);
}

void OfflineConfig::Add(int area) {
  // An area that is already selected is left as it is, with no report.
  if (AreaSelected(c_.user, area)) return;
  if (!MayUseArea(c_, area)) {
    Report(AreaName(area) + " not added: you may not use it");
    return;
  }
  Slots& slots = c_.user.areas;
  // After compacting, the first 0 follows the last selected area: {4,0,9,0,...} becomes
  // {4,9,0,...}, and a new area goes into the third slot.
  Compact(slots);
  const auto free = std::find(slots.begin(), slots.end(), 0);
  // Refused when all 200 slots are taken, or when the number does not fit an int16_t (above
  // 32767).
  if (free == slots.end() || area > std::numeric_limits<int16_t>::max()) {
    Report(AreaName(area) + " not added: no room for more areas");
    return;
  }
  *free = static_cast<int16_t>(area);
  Report(AreaName(area) + " added to your areas");
}

void OfflineConfig::Drop(int area) {
  if (!AreaSelected(c_.user, area)) return;
  Slots& slots = c_.user.areas;
  // Every slot that holds the area is cleared, and then the gap is closed.
  std::replace(slots.begin(), slots.end(), static_cast<int16_t>(area), int16_t{0});
  Compact(slots);
  Report(AreaName(area) + " dropped from your areas");
}

void OfflineConfig::Reset(int area) {
  // MayUseArea opens the area as the current base, and that base's highest number is what gets
  // stored.
  if (!MayUseArea(c_, area) || !c_.open.currentBase) {
    Report(AreaName(area) + " not reset: you may not use it");
    return;
  }
  StoreAreaLastRead(c_.open, c_.lastUser, c_.open.areaHighest);
  Report(AreaName(area) + " reset to its highest message");
}

}  // namespace brim
