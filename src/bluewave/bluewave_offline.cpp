/*
 * Both parsers turn an offline-configuration file from a Blue Wave reply into an
 * AreaSelectionFile. ParseOlc walks the text line by line, and ParsePdq checks the binary size,
 * then reads fixed-width tag records. Each returns at the first bad input with damaged set and a
 * problem text. The tag list stays empty unless the area-changes switch is on.
 */
#include "bluewave/bluewave_offline.h"

#include <string>
#include <vector>

#include "util/bytes.h"
#include "util/date_format.h"
#include "util/strings.h"

namespace brim {
namespace {

// Strips blanks and tabs at both ends and a CR at the end, so CRLF lines parse like LF lines.
std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

AreaSelectionFile Damaged(int line, std::string_view why) {
  AreaSelectionFile f;
  f.damaged = true;
  f.problem = "line " + util::IntToStr(line) + ": " + std::string(why);
  return f;
}

// Yes/on/true or no/off/false; false when it is neither.
bool ParseSwitch(std::string_view value, bool& on) {
  // Letter case is ignored. When the value is neither on nor off, `on` is left as it was.
  const std::string v = util::UpperCase(value);
  if (v == "YES" || v == "ON" || v == "TRUE") on = true;
  else if (v == "NO" || v == "OFF" || v == "FALSE") on = false;
  else return false;
  return true;
}

}  // namespace

AreaSelectionFile ParseOlc(std::string_view text) {
  AreaSelectionFile file;
  int sections = 0;
  int lineNumber = 0;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view raw = text.substr(start, end - start);
    start = end + 1;
    // Lines are counted from 1, and empty and comment lines count too, so a problem's line number
    // matches the file.
    ++lineNumber;
    const std::string_view line = Trim(raw);
    if (line.empty() || line.front() == ';') continue;
    if (line.front() == '[') {
      // "[]" is too short and is damaged, as is a '[' line with no closing ']'.
      if (line.back() != ']' || line.size() < 3) return Damaged(lineNumber, "bad section");
      ++sections;
      // A section name becomes a tag only if AreaChanges was already on, so the switch must come
      // in the first section. The lines "[Global]", "AreaChanges=Yes", "[FIDO_SYSOP]" give the one
      // tag FIDO_SYSOP.
      if (sections > 1 && file.changesAreas)
        file.tags.push_back(std::string(Trim(line.substr(1, line.size() - 2))));
      continue;
    }
    const size_t equals = line.find('=');
    if (equals == std::string_view::npos || sections == 0)
      return Damaged(lineNumber, "no keyword line");
    if (sections != 1) continue;  // an area's scan mode: every mode selects it
    const std::string key = util::UpperCase(Trim(line.substr(0, equals)));
    std::string_view value = line.substr(equals + 1);
    const size_t comment = value.find(';');
    if (comment != std::string_view::npos) value = value.substr(0, comment);
    if (key == "AREACHANGES" && !ParseSwitch(Trim(value), file.changesAreas))
      return Damaged(lineNumber, "AreaChanges is neither on nor off");
  }
  // If the switch is off, or never appears, any gathered tags are dropped.
  if (!file.changesAreas) file.tags.clear();
  return file;
}

AreaSelectionFile ParsePdq(std::span<const uint8_t> bytes) {
  AreaSelectionFile file;
  // For example, 678 + 2*21 = 720 bytes hold two tags. A file of 700 bytes leaves 22 bytes after
  // the header, which is no multiple of 21, so it is damaged.
  if (bytes.size() < bw::kPdqHeaderSize ||
      (bytes.size() - bw::kPdqHeaderSize) % bw::kPdqTagSize != 0) {
    file.damaged = true;
    file.problem = util::IntToStr(static_cast<int64_t>(bytes.size())) +
                   " bytes, no whole header and area records";
    return file;
  }
  file.changesAreas = (util::GetU16(bytes, bw::kPdqFlags) & bw::kPdqAreaChanges) != 0;
  // With the flag off, any tag records that follow are ignored.
  if (!file.changesAreas) return file;
  for (size_t at = bw::kPdqHeaderSize; at < bytes.size(); at += bw::kPdqTagSize)
    file.tags.push_back(util::FieldToString(bytes.data() + at, bw::kPdqTagSize));
  return file;
}

}  // namespace brim
