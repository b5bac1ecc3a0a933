/*
 * Turns the subject of a file-attach message into the host path of the file it names inside the
 * attach directory. Names that could reach anywhere else are refused, and PackedAttachment logs
 * each file that must be left out.
 */
#include "msgbase/attached_file.h"

#include "msgbase/file_access.h"

namespace brim {

namespace {

// A name another caller chose must not reach outside the attach directory.
bool IsBareFileName(std::string_view name) {
  if (name.empty() || name == "." || name == "..") return false;
  for (char c : name) {
    const auto b = static_cast<unsigned char>(c);
    // Slashes, backslashes and colons could name another directory or drive, so they are refused
    // along with control bytes and DEL.
    if (c == '/' || c == '\\' || c == ':' || b < 0x20 || b == 0x7F) return false;
  }
  return true;
}

}  // namespace

std::string AttachedFileName(StoreEnv& env, std::string_view attachPath,
                             std::string_view subject) {
  if (!IsBareFileName(subject)) return {};
  std::string dir(attachPath);
  // A separator is added only when missing: "FILES" and "a.zip" give "FILES\a.zip". An empty
  // attach path leaves the bare name.
  if (!dir.empty() && dir.back() != '\\' && dir.back() != '/') dir += '\\';
  const std::string name = dir + std::string(subject);
  if (!FileExists(env, name)) return {};
  return env.fs.HostPath(name);
}

std::string PackedAttachment(StoreEnv& env, std::string_view attachPath,
                             std::string_view subject) {
  std::string attached = AttachedFileName(env, attachPath, subject);
  if (attached.empty())
    env.diagnostics.Activity("Attached file left out of packet: " + std::string(subject));
  return attached;
}

}  // namespace brim
