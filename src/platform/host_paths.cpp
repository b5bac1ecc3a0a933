#include "platform/host_paths.h"

#include <sys/stat.h>

#include <vector>

namespace brim::platform::host {
namespace {

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

bool EntryExists(const std::string& dir, std::string_view name) {
  struct stat st;
  return lstat(JoinPath(dir, name).c_str(), &st) == 0;
}

std::string Spelled(std::string_view name, char (*convert)(char)) {
  std::string s(name);
  for (char& c : s) c = convert(c);
  return s;
}

// One component: as written, as found on disk, and whether it was found.
struct Part {
  std::string written;
  std::string host;
  bool exists = false;
};

std::string Build(const std::string& root, const std::vector<Part>& parts, size_t count) {
  std::string s = root;
  for (size_t i = 0; i < count; ++i) {
    if (s.empty() || s.back() != '/') s += '/';
    s += parts[i].host;
  }
  return s;
}

std::vector<Part> HostParts(std::string_view path) {
  std::vector<Part> parts;
  size_t pos = 0;
  while (pos < path.size()) {
    size_t end = path.find('/', pos);
    if (end == std::string_view::npos) end = path.size();
    if (end > pos) {
      std::string p(path.substr(pos, end - pos));
      parts.push_back({p, p, true});
    }
    pos = end + 1;
  }
  return parts;
}

}  // namespace

bool EqualIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (AsciiLower(a[i]) != AsciiLower(b[i])) return false;
  return true;
}

bool HasDrivePrefix(std::string_view name) {
  return name.size() >= 2 && name[1] == ':' &&
         ((name[0] >= 'A' && name[0] <= 'Z') || (name[0] >= 'a' && name[0] <= 'z'));
}

std::string JoinPath(std::string_view dir, std::string_view name) {
  std::string s(dir);
  if (s.empty() || s.back() != '/') s += '/';
  s += name;
  return s;
}

std::string FindEntry(const std::string& dir, std::string_view name,
                      DirectoryListings& listings) {
  if (name.empty() || name == "." || name == "..") return {};
  if (EntryExists(dir, name)) return std::string(name);
  // Most names on disk are all one case, so two stats usually spare a scan
  // of a directory that may hold thousands of message files.
  const std::string upper = Spelled(name, AsciiUpper);
  const std::string lower = Spelled(name, AsciiLower);
  if (upper == lower) return {};  // no letters: no other spelling exists
  // A directory read before answers from memory, still preferring the
  // all-upper and all-lower spellings, and confirming the answer on disk.
  if (listings.Knows(dir)) return listings.Find(dir, name, {std::string(name)}, {upper, lower});
  if (upper != name && EntryExists(dir, upper)) return upper;
  if (lower != name && EntryExists(dir, lower)) return lower;
  // A mixed spelling on disk, or nothing: the case-folded listing knows,
  // reading the directory only when it does not.
  return listings.Find(dir, name, {std::string(name), upper, lower});
}

HostName Resolve(std::string_view name, const std::string& currentDir, const DriveTable& drives,
                 DirectoryListings& listings) {
  name = name.substr(0, name.find('\0'));
  std::string root = "/";
  std::vector<Part> parts;
  size_t pos = 0;
  if (HasDrivePrefix(name)) {
    auto it = drives.find(AsciiUpper(name[0]));
    if (it != drives.end()) root = it->second;
    pos = 2;
  } else if (name.empty() || !IsSeparator(name[0])) {
    parts = HostParts(currentDir);
  }

  while (pos <= name.size()) {
    size_t end = pos;
    while (end < name.size() && !IsSeparator(name[end])) ++end;
    std::string_view comp = name.substr(pos, end - pos);
    pos = end + 1;
    if (comp.empty() || comp == ".") continue;
    if (comp == "..") {
      if (!parts.empty()) parts.pop_back();
      continue;
    }
    const bool dirExists = parts.empty() || parts.back().exists;
    std::string found =
        dirExists ? FindEntry(Build(root, parts, parts.size()), comp, listings) : "";
    if (found.empty())
      parts.push_back({std::string(comp), std::string(comp), false});
    else
      parts.push_back({std::string(comp), std::move(found), true});
  }

  HostName out;
  out.path = Build(root, parts, parts.size());
  if (parts.empty()) {
    out.dir = out.path;
    return out;
  }
  out.dir = Build(root, parts, parts.size() - 1);
  out.leaf = parts.back().written;
  out.leafExists = parts.back().exists;
  return out;
}

}  // namespace brim::platform::host
