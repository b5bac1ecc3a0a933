/*
 * Splits INI text into lines once, then answers each lookup by scanning those lines. LineSplitter
 * turns bytes into lines, whether they come as one buffer or as 4096-byte chunks read from the
 * file system. ReadString finds the section line and then the first key line after it. ReadInteger
 * calls ReadString with a sentinel default and parses the result.
 */
#include "session/ini_file.h"

#include "platform/file_system.h"
#include "util/strings.h"

namespace brim {

namespace {

// Stands for "not found" between the string and the integer lookup.
constexpr std::string_view kNotFound = "{@}";

// Splits bytes into lines as they arrive, keeping the first 255 bytes of
// each; a CR LF pair may be split across chunks.
class LineSplitter {
 public:
  explicit LineSplitter(std::vector<std::string>& lines) : lines_(lines) {}

  void Feed(std::string_view bytes) {
    for (char c : bytes) {
      // Set by a CR in this chunk or the previous one, so the LF of a CR LF pair adds no empty
      // line.
      if (afterCr_ && c == '\n') {
        afterCr_ = false;
        continue;
      }
      afterCr_ = c == '\r';
      if (c == '\r' || c == '\n') {
        EndLine();
      } else {
        // Bytes past kMaxText are dropped, but the line still ends only at its line end.
        if (line_.size() < util::kMaxText) line_ += c;
        open_ = true;
      }
    }
  }

  // A last line without a line end still counts.
  void Finish() {
    if (open_) EndLine();
  }

 private:
  void EndLine() {
    // A moved-from string is valid but unspecified, so clear() makes the next line start empty.
    lines_.push_back(std::move(line_));
    line_.clear();
    open_ = false;
  }

  std::vector<std::string>& lines_;
  std::string line_;
  bool open_ = false;
  bool afterCr_ = false;
};

bool IsKeyLine(std::string_view line, std::string_view key) {
  // The size check keeps line[key.size()] in range; for the key "Debug", "debug=1" matches and
  // "Debug =1" does not.
  return line.size() > key.size() && line[key.size()] == '=' &&
         util::EqualsIgnoreCase(line.substr(0, key.size()), key);
}

}  // namespace

IniFile IniFile::FromBytes(std::string_view bytes) {
  IniFile ini;
  LineSplitter splitter(ini.lines_);
  splitter.Feed(bytes);
  splitter.Finish();
  return ini;
}

bool IniFile::Load(platform::FileSystem& fs, std::string_view fileName, IniFile& out) {
  // Reset first, so a failed open leaves out empty rather than holding an earlier file's lines.
  out = IniFile();
  platform::FileHandle f;
  if (fs.Open(fileName, platform::kModeRead, f) != platform::fserr::kOk) return false;
  LineSplitter splitter(out.lines_);
  char buf[4096];
  size_t got = 0;
  while (fs.Read(f, buf, sizeof buf, got) == platform::fserr::kOk && got > 0)
    splitter.Feed(std::string_view(buf, got));
  splitter.Finish();
  fs.Close(f);
  return true;
}

std::string IniFile::ReadString(std::string_view section, std::string_view key,
                                std::string_view defaultValue) const {
  const std::string sectionLine = "[" + std::string(section) + "]";
  size_t i = 0;
  while (i < lines_.size() && !util::EqualsIgnoreCase(lines_[i], sectionLine)) ++i;
  // The key may sit under any later section as well.
  for (++i; i < lines_.size(); ++i) {
    if (!IsKeyLine(lines_[i], key)) continue;
    std::string value = lines_[i].substr(key.size() + 1);
    if (!value.empty()) return value;
    // A key found with an empty value gives the default; later key lines are not tried.
    break;
  }
  return util::Cut(defaultValue, util::kMaxText);
}

int16_t IniFile::ReadInteger(std::string_view section, std::string_view key,
                             int16_t defaultValue) const {
  const std::string text = ReadString(section, key, kNotFound);
  int16_t value = defaultValue;
  // A value that is literally "{@}" is not a number either, so the sentinel changes no result.
  if (text == kNotFound || !util::ParseInt16(text, value)) return defaultValue;
  return value;
}

std::string ReadIniString(platform::FileSystem& fs, std::string_view fileName,
                          std::string_view section, std::string_view key,
                          std::string_view defaultValue) {
  IniFile ini;
  IniFile::Load(fs, fileName, ini);
  return ini.ReadString(section, key, defaultValue);
}

int16_t ReadIniInteger(platform::FileSystem& fs, std::string_view fileName,
                       std::string_view section, std::string_view key, int16_t defaultValue) {
  IniFile ini;
  IniFile::Load(fs, fileName, ini);
  return ini.ReadInteger(section, key, defaultValue);
}

}  // namespace brim
