// Lookups in an INI-style text file: "[name]" section lines and
// "key=value" lines. Never writes the file, never reports an error: a
// missing or unreadable file, section or key, or an empty value, gives the
// caller's default.
//
// The rules of a lookup, which old configuration files depend on:
// - a section line is exactly "[" + name + "]", letter case aside;
// - a key line starts in its first column with key + "=", letter case aside,
//   so "Debug = x" is not the key "Debug" (it is the key "Debug ");
// - the key is searched from the first matching section line to the end of
//   the file, past later section lines; the first key line found wins;
// - only the first 255 bytes of a line count; lines end in CR LF, LF or CR;
//   every other byte, NUL included, is text;
// - the value is the rest of the line, blanks and case kept.
//
// IniFile holds the lines of a file read once; each lookup gives what a
// fresh scan of the file would. The free functions read the file per call.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace brim::platform {
class FileSystem;
}

namespace brim {

class IniFile {
 public:
  // No lines: every lookup gives its default.
  IniFile() = default;
  static IniFile FromBytes(std::string_view bytes);
  // Reads the file by name (relative to the file system's current
  // directory). A file that cannot be opened gives an empty IniFile and
  // false; a read that fails part-way keeps the lines before it.
  static bool Load(platform::FileSystem& fs, std::string_view fileName, IniFile& out);

  std::string ReadString(std::string_view section, std::string_view key,
                         std::string_view defaultValue) const;
  // A signed 16-bit decimal (leading blanks and a sign allowed, nothing
  // after the digits); anything else gives the default.
  int16_t ReadInteger(std::string_view section, std::string_view key, int16_t defaultValue) const;

  const std::vector<std::string>& lines() const { return lines_; }

 private:
  std::vector<std::string> lines_;  // each cut to 255 bytes
};

// Single lookups that read the file each time.
std::string ReadIniString(platform::FileSystem& fs, std::string_view fileName,
                          std::string_view section, std::string_view key,
                          std::string_view defaultValue);
int16_t ReadIniInteger(platform::FileSystem& fs, std::string_view fileName,
                       std::string_view section, std::string_view key, int16_t defaultValue);

}  // namespace brim
