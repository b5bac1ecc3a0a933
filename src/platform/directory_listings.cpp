/*
 * Caches case-folded directory listings and resolves a name to a spelling that exists on disk.
 * Find tries the cached listing, then reads the directory again once, and confirms every candidate
 * with lstat.
 */
#include "platform/directory_listings.h"

#include <dirent.h>
#include <sys/stat.h>

#include "platform/host_paths.h"

namespace brim::platform::host {
namespace {

std::string Folded(std::string_view name) {
  std::string s(name);
  for (char& c : s) c = AsciiLower(c);
  return s;
}

bool OnDisk(const std::string& dir, const std::string& name) {
  struct stat st;
  // lstat does not follow links, so a symbolic link counts as on disk even when it points nowhere.
  return lstat(JoinPath(dir, name).c_str(), &st) == 0;
}

}  // namespace

std::string DirectoryListings::Find(const std::string& dir, std::string_view name,
                                    const std::set<std::string>& missing,
                                    std::initializer_list<std::string_view> preferred) {
  const std::string folded = Folded(name);
  // The first pass trusts the cache. A miss, or a pass whose candidates are all rejected, reads
  // the directory and tries again, so a directory never read before is read on first use.
  for (bool reread : {false, true}) {
    if (reread) Read(dir);
    const Spellings* spellings = Lookup(dir, folded);
    if (!spellings) continue;
    // Every spelling is confirmed on disk: the listing may be older than
    // the directory, and must then be read again rather than believed.
    auto usable = [&](const std::string& spelling) {
      return spellings->contains(spelling) && !missing.contains(spelling) && OnDisk(dir, spelling);
    };
    // A preferred spelling must also be in the listing, so the list only reorders entries that
    // exist.
    for (const std::string_view spelling : preferred)
      if (usable(std::string(spelling))) return std::string(spelling);
    for (const std::string& spelling : *spellings)
      if (usable(spelling)) return spelling;
  }
  return {};
}

const DirectoryListings::Spellings* DirectoryListings::Lookup(const std::string& dir,
                                                              const std::string& folded) const {
  const auto listing = listings_.find(dir);
  if (listing == listings_.end()) return nullptr;
  const auto entry = listing->second.find(folded);
  return entry == listing->second.end() ? nullptr : &entry->second;
}

void DirectoryListings::Read(const std::string& dir) {
  Listing listing;
  // A directory that cannot be opened is stored as empty, so every later Find in it reads it
  // again.
  if (DIR* d = opendir(dir.c_str())) {
    while (const dirent* e = readdir(d)) {
      const std::string_view entry(e->d_name);
      if (entry != "." && entry != "..") listing[Folded(entry)].emplace(entry);
    }
    closedir(d);
  }
  listings_[dir] = std::move(listing);
}

}  // namespace brim::platform::host
