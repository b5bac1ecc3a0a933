/*
 * Decides whether the caller may use a message area in up to three steps that share one result
 * flag. First, the area's access string is looked up as a class name, and that class's level is
 * compared with the caller's. Next, when barricade checks are on and the area names a barricade
 * file, that file may replace the answer; a missing file allows the area at once. Last, when key
 * checks are on, the key list after the first '/' may replace the answer again. Sysops skip all
 * three steps.
 */
#include "bbs/access_check.h"

#include <optional>
#include <string>
#include <string_view>

#include "bbs/access.h"
#include "bbs/area_table.h"
#include "bbs/last_user.h"
#include "door/debug_trace.h"
#include "door/logs.h"
#include "util/strings.h"

namespace brim {
namespace {

// Barricade file names and the lines read from them are cut to 35 characters, and key lists to 34.
constexpr size_t kBarricadeName = 35;
constexpr size_t kBarricadeLine = 35;
constexpr size_t kKeyList = 34;

// Index of the first class whose name equals `name` (ASCII case ignored),
// searching from `from` on in file order.
std::optional<size_t> FindClass(const AccessClasses& all, std::string_view name, size_t from) {
  const auto& classes = all.classes;
  for (size_t i = from; i < classes.size(); ++i)
    if (util::EqualsIgnoreCase(classes[i].name, name)) return i;
  return std::nullopt;
}

// Lines of a text file, ended by CR LF, LF or CR, each cut to the width the
// BBS gives its barricade lines.
class TextLines {
 public:
  TextLines(Terminal& term, platform::FileHandle& file) : term_(term), file_(file) {}

  // Returns true with the next line. It returns false only when the file is used up and no
  // character of a new line was seen, so an empty line between two terminators still returns true.
  // For example, "AB\r\nC" gives "AB", then "C", then false.
  bool Next(std::string& line) {
    line.clear();
    bool any = false;
    while (true) {
      if (at_ == got_ && !Fill()) return any;
      const char c = buffer_[at_++];
      // The LF of a CR LF pair is skipped on the call after the CR ended the line. lastWasCr_ is a
      // member, so this still works across buffer refills.
      if (c == '\n' && lastWasCr_) {
        lastWasCr_ = false;
        continue;
      }
      lastWasCr_ = c == '\r';
      if (c == '\r' || c == '\n') return true;
      any = true;
      // Characters past the width are still read and dropped, so a long line ends at its own
      // terminator and is not split in two.
      if (line.size() < kBarricadeLine) line.push_back(c);
    }
  }

 private:
  bool Fill() {
    size_t got = 0;
    // A read error and the end of the file both end the stream of lines.
    if (term_.os.fs.Read(file_, buffer_, sizeof buffer_, got) != 0 || got == 0) return false;
    at_ = 0;
    got_ = got;
    return true;
  }

  Terminal& term_;
  platform::FileHandle& file_;
  char buffer_[4096];
  size_t at_ = 0, got_ = 0;
  bool lastWasCr_ = false;
};

enum class Barricade { Missing, Read };

// A barricade line that names the caller gives the caller that class's
// privilege in this area: the area's class must be within it.
Barricade CheckBarricade(Terminal& term, const AccessRules& rules, int area, std::optional<size_t> areaClass, bool& result) {
  const std::string name = util::Cut(AreaBarricade(rules.areas, area), kBarricadeName);
  DebugLine(term.trace, "barricade file " + name);
  platform::FileHandle file;
  // If the barricade file cannot be opened, the caller gets in. CheckAreaAccess then returns at
  // once and skips the key test.
  if (term.os.fs.Open(name, platform::kModeRead, file) != 0) {
    LogLine(term, "Barricade file is missing!");
    result = true;
    return Barricade::Missing;
  }
  const std::string caller = util::UpperCase(rules.userName);
  const std::string alias = util::UpperCase(rules.alias);
  TextLines lines(term, file);
  std::string line;
  while (lines.Next(line)) {
    if (line.empty()) continue;  // no first character: no kind of line at all
    // The text after the first character is tested for ALL, whatever that first character is, so
    // both "!ALL" and "*all" grant the area.
    if (util::UpperCase(line.substr(1)) == "ALL") {
      LogLine(term, AreaTag(rules.areas, area) + " Given \"ALL\"  access in barricade file");
      result = true;
      break;
    }
    if (line[0] != '!') {
      LogLine(term, "Sorry can't handle this type of barricade.");
      result = true;
      break;
    }
    const std::string rest = util::UpperCase(line.substr(1));
    const size_t blank = rest.find(' ');
    // The name runs up to the first blank, with underscores standing for spaces. For example,
    // "!JOHN_DOE NORMAL" matches a caller or alias "John Doe" and names the class NORMAL.
    std::string who = rest.substr(0, blank);
    for (char& c : who)
      if (c == '_') c = ' ';
    if (who.empty() || (who != caller && who != alias)) continue;
    DebugLine(term.trace, "Name match in barricade file");
    const std::string className =
        blank == std::string::npos ? std::string() : util::TrimBlanks(rest.substr(blank));
    // The search starts at 1, so a barricade line can never grant the first class in the file. An
    // unknown or missing class name skips the line, and the scan goes on.
    const std::optional<size_t> granted = FindClass(rules.classes, className, 1);
    if (!granted) {
      DebugLine(term.trace, "No priv level match (Barricade)");
      continue;
    }
    const AccessClass& c = rules.classes.classes[*granted];
    DebugLine(term.trace, "given " + c.name + " in Barricade file.");
    // The granted class is compared with the area's own class, not with the caller's level. With
    // an area class of level 100 and a granted level of 50, the result is false even for a caller
    // at 200. If the area has no class, the result stays false, but the first matching line still
    // ends the scan.
    if (areaClass) result = rules.classes.classes[*areaClass].level <= c.level;
    break;
  }
  term.os.fs.Close(file);
  return Barricade::Read;
}

// Every key of the list must hold: a plain key the caller must have, a key
// after "!" one the caller must not have.
bool CheckKeys(Terminal& term, const AccessRules& rules, int area, std::string_view keys, bool& result) {
  static constexpr std::string_view kAlphabet = lastuser::kKeyAlphabet;
  for (size_t i = 0; i < keys.size(); ++i) {
    bool negated = false;
    char key = keys[i];
    if (key == '!') {
      DebugLine(term.trace, "! found");
      if (++i == keys.size()) break;  // a "!" that ends the list names no key
      negated = true;
      key = keys[i];
    } else {
      DebugLine(term.trace, "! NOT found");
      const size_t spot = kAlphabet.find(key);
      DebugLine(term.trace, "spot is " + util::IntToStr(spot == std::string_view::npos ? 0 : spot + 1));
    }
    DebugLine(term.trace, "user keys " + util::IntToStr(LastUserKeyWord(rules.lastUser)));
    // Fails when a plain key is not held or a negated key is held. CheckAreaAccess ignores the
    // return value and uses only `result`.
    if (LastUserHoldsKey(rules.lastUser, key) == negated) {
      DebugLine(term.trace, "Key failure ");
      LogLine(term, "User doesn't have proper keys in area " + util::IntToStr(area));
      result = false;
      return false;
    }
    DebugLine(term.trace, "User has keys to area ");
    // Each key that passes sets the result to true, which replaces what the class and barricade
    // steps gave. An empty list leaves the result as it was.
    result = true;
  }
  return true;
}

}  // namespace

bool CheckAreaAccess(Terminal& term, const AccessRules& rules, int16_t level, int area) {
  if (rules.sysop) {
    DebugLine(term.trace, "given SYSOP access");
    return true;
  }
  bool result = false;
  const std::string access = AreaAccess(rules.areas, area);
  const std::optional<size_t> areaClass = FindClass(rules.classes, access, 0);
  if (!areaClass) {
    DebugLine(term.trace, "could not find priv string to match (keys?" "?)");
  } else if (int32_t{rules.classes.classes[*areaClass].level} <= level) {
    result = true;
    DebugLine(term.trace, "given " + rules.classes.classes[*areaClass].name + " access ");
  }

  // Only a missing barricade file returns early. A file that was read has already written its
  // answer into result, and the key test can still replace it.
  if (rules.checkBarricades && !AreaBarricade(rules.areas, area).empty() &&
      CheckBarricade(term, rules, area, areaClass, result) == Barricade::Missing)
    return result;

  // Only the text after the first '/' is a key list, so "NORMAL/AB" checks keys A and B. FindClass
  // above matched the whole string, slash included.
  const size_t slash = access.find('/');
  if (rules.checkKeys && slash != std::string::npos)
    CheckKeys(term, rules, area, util::Cut(access.substr(slash + 1), kKeyList), result);
  return result;
}

}  // namespace brim
