#include "bbs/access_check.h"

#include <optional>
#include <string>
#include <string_view>

#include "bbs/access.h"
#include "bbs/area_table.h"
#include "bbs/last_user.h"
#include "door/caller_info.h"
#include "door/logs.h"
#include "packet/open_area.h"
#include "door/debug_trace.h"
#include "session/door_context.h"
#include "util/strings.h"

namespace brim {
namespace {

constexpr size_t kBarricadeName = 35;
constexpr size_t kBarricadeLine = 35;
constexpr size_t kKeyList = 34;

// Index of the first class whose name equals `name` (ASCII case ignored),
// searching from `from` on in file order.
std::optional<size_t> FindClass(const Door& door, std::string_view name, size_t from) {
  const auto& classes = door.classes.classes;
  for (size_t i = from; i < classes.size(); ++i)
    if (util::EqualsIgnoreCase(classes[i].name, name)) return i;
  return std::nullopt;
}

// Lines of a text file, ended by CR LF, LF or CR, each cut to the width the
// BBS gives its barricade lines.
class TextLines {
 public:
  TextLines(Door& door, platform::FileHandle& file) : door_(door), file_(file) {}

  bool Next(std::string& line) {
    line.clear();
    bool any = false;
    while (true) {
      if (at_ == got_ && !Fill()) return any;
      const char c = buffer_[at_++];
      if (c == '\n' && lastWasCr_) {
        lastWasCr_ = false;
        continue;
      }
      lastWasCr_ = c == '\r';
      if (c == '\r' || c == '\n') return true;
      any = true;
      if (line.size() < kBarricadeLine) line.push_back(c);
    }
  }

 private:
  bool Fill() {
    size_t got = 0;
    if (door_.os.fs.Read(file_, buffer_, sizeof buffer_, got) != 0 || got == 0) return false;
    at_ = 0;
    got_ = got;
    return true;
  }

  Door& door_;
  platform::FileHandle& file_;
  char buffer_[4096];
  size_t at_ = 0, got_ = 0;
  bool lastWasCr_ = false;
};

enum class Barricade { Missing, Read };

// A barricade line that names the caller gives the caller that class's
// privilege in this area: the area's class must be within it.
Barricade CheckBarricade(Door& door, int area, std::optional<size_t> areaClass, bool& result) {
  const std::string name = util::Cut(AreaBarricade(door, area), kBarricadeName);
  DebugLine(door, "barricade file " + name);
  platform::FileHandle file;
  if (door.os.fs.Open(name, platform::kModeRead, file) != 0) {
    LogLine(door, "Barricade file is missing!");
    result = true;
    return Barricade::Missing;
  }
  const std::string caller = util::UpperCase(door.user.name);
  const std::string alias = util::UpperCase(door.user.alias);
  TextLines lines(door, file);
  std::string line;
  while (lines.Next(line)) {
    if (line.empty()) continue;  // no first character: no kind of line at all
    if (util::UpperCase(line.substr(1)) == "ALL") {
      LogLine(door, door.open.areaTag + " Given \"ALL\"  access in barricade file");
      result = true;
      break;
    }
    if (line[0] != '!') {
      LogLine(door, "Sorry can't handle this type of barricade.");
      result = true;
      break;
    }
    const std::string rest = util::UpperCase(line.substr(1));
    const size_t blank = rest.find(' ');
    std::string who = rest.substr(0, blank);
    for (char& c : who)
      if (c == '_') c = ' ';
    if (who.empty() || (who != caller && who != alias)) continue;
    DebugLine(door, "Name match in barricade file");
    const std::string className =
        blank == std::string::npos ? std::string() : util::TrimBlanks(rest.substr(blank));
    const std::optional<size_t> granted = FindClass(door, className, 1);
    if (!granted) {
      DebugLine(door, "No priv level match (Barricade)");
      continue;
    }
    const AccessClass& c = door.classes.classes[*granted];
    DebugLine(door, "given " + c.name + " in Barricade file.");
    if (areaClass) result = door.classes.classes[*areaClass].level <= c.level;
    break;
  }
  door.os.fs.Close(file);
  return Barricade::Read;
}

// Every key of the list must hold: a plain key the caller must have, a key
// after "!" one the caller must not have.
bool CheckKeys(Door& door, int area, std::string_view keys, bool& result) {
  static constexpr std::string_view kAlphabet = lastuser::kKeyAlphabet;
  for (size_t i = 0; i < keys.size(); ++i) {
    bool negated = false;
    char key = keys[i];
    if (key == '!') {
      DebugLine(door, "! found");
      if (++i == keys.size()) break;  // a "!" that ends the list names no key
      negated = true;
      key = keys[i];
    } else {
      DebugLine(door, "! NOT found");
      const size_t spot = kAlphabet.find(key);
      DebugLine(door, "spot is " + util::IntToStr(spot == std::string_view::npos ? 0 : spot + 1));
    }
    DebugLine(door, "user keys " + util::IntToStr(LastUserKeyWord(door)));
    if (LastUserHoldsKey(door, key) == negated) {
      DebugLine(door, "Key failure ");
      LogLine(door, "User doesn't have proper keys in area " + util::IntToStr(area));
      result = false;
      return false;
    }
    DebugLine(door, "User has keys to area ");
    result = true;
  }
  return true;
}

}  // namespace

bool CheckAreaAccess(Door& door, int16_t level, int area) {
  if (!OpenArea(door, area)) return false;
  if (IsSysop(door.caller, door.config.SysSec)) {
    DebugLine(door, "given SYSOP access");
    return true;
  }
  bool result = false;
  const std::string access = AreaAccess(door, area);
  const std::optional<size_t> areaClass = FindClass(door, access, 0);
  if (!areaClass) {
    DebugLine(door, "could not find priv string to match (keys?" "?)");
  } else if (int32_t{door.classes.classes[*areaClass].level} <= level) {
    result = true;
    DebugLine(door, "given " + door.classes.classes[*areaClass].name + " access ");
  }

  if (door.config.CheckBarricades && !AreaBarricade(door, area).empty() &&
      CheckBarricade(door, area, areaClass, result) == Barricade::Missing)
    return result;

  const size_t slash = access.find('/');
  if (door.config.CheckKeys && slash != std::string::npos)
    CheckKeys(door, area, util::Cut(access.substr(slash + 1), kKeyList), result);
  return result;
}

}  // namespace brim
