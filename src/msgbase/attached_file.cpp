#include "msgbase/attached_file.h"

#include "door/logs.h"
#include "msgbase/file_access.h"
#include "session/door_context.h"

namespace brim {

namespace {

// A name another caller chose must not reach outside the attach directory.
bool IsBareFileName(std::string_view name) {
  if (name.empty() || name == "." || name == "..") return false;
  for (char c : name) {
    const auto b = static_cast<unsigned char>(c);
    if (c == '/' || c == '\\' || c == ':' || b < 0x20 || b == 0x7F) return false;
  }
  return true;
}

}  // namespace

std::string AttachedFileName(Door& door, std::string_view subject) {
  if (!IsBareFileName(subject)) return {};
  std::string dir = door.params.attachPath;
  if (!dir.empty() && dir.back() != '\\' && dir.back() != '/') dir += '\\';
  const std::string name = dir + std::string(subject);
  if (!FileExists(door, name)) return {};
  return door.os.fs.HostPath(name);
}

std::string PackedAttachment(Door& door, std::string_view subject) {
  std::string attached = AttachedFileName(door, subject);
  if (attached.empty()) LogLine(door, "Attached file left out of packet: " + std::string(subject));
  return attached;
}

}  // namespace brim
