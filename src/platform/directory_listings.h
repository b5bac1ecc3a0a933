// What the host's directories hold, case-folded: for each directory the
// door looked into, every entry under its lower-case spelling. A name that
// is not on disk as written (nor all upper or all lower case) is then found
// without scanning a directory of thousands of message files again.
//
// Other programs create and remove files at any time, so a listing is only
// a hint: what it offers is confirmed on disk, and a name it cannot confirm
// makes it read the directory again, so a file that exists is never hidden.
#pragma once

#include <initializer_list>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>

namespace brim::platform::host {

class DirectoryListings {
 public:
  // The first entry of `dir` whose spelling differs from `name` only in
  // letter case, is not one of the `missing` spellings the caller found
  // absent, and is on disk: the `preferred` spellings first, in their
  // order, then the rest in byte order. Empty when there is none after the
  // directory has been read again.
  std::string Find(const std::string& dir, std::string_view name,
                   const std::set<std::string>& missing,
                   std::initializer_list<std::string_view> preferred = {});
  // Whether `dir` was read before.
  bool Knows(const std::string& dir) const { return listings_.contains(dir); }

 private:
  using Spellings = std::set<std::string>;  // byte order
  using Listing = std::unordered_map<std::string, Spellings>;  // by lower-case name

  const Spellings* Lookup(const std::string& dir, const std::string& folded) const;
  void Read(const std::string& dir);

  std::unordered_map<std::string, Listing> listings_;
};

}  // namespace brim::platform::host
