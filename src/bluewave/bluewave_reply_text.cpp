/*
 * Turns a reply's text file into message text, one carriage return per line, and allows only bare
 * file names to be opened. ReadReplyText checks the name, opens the file without following links
 * and feeds every byte it reads to LineSplitter. LineSplitter builds each line and appends it to
 * the caller's string. Finish must be called after the last byte, or an unterminated last line is
 * lost.
 */
#include "bluewave/bluewave_reply_text.h"

#include <array>
#include <string>

#include "msgbase/file_access.h"
#include "packet/reply_import.h"
#include "platform/file_system.h"
#include "util/strings.h"

namespace brim {
namespace {

constexpr uint8_t kCr = 0x0D, kLf = 0x0A, kEndOfText = 0x1A;

// Splits the file's bytes into lines of at most 255 characters.
class LineSplitter {
 public:
  explicit LineSplitter(std::string& text) : text_(text) {}

  // False once the end-of-text mark was seen.
  bool Take(uint8_t c) {
    if (c == kEndOfText) return false;
    // An LF right after a CR is swallowed, so CR LF ends one line. "a\r\nb" gives "a\r", then
    // "b\r" from Finish; CR LF LF gives an extra blank line.
    const bool lfAfterCr = c == kLf && lastWasCr_;
    lastWasCr_ = c == kCr;
    if (lfAfterCr) return true;
    if (c == kCr || c == kLf) {
      Flush();
      return true;
    }
    // A NUL follows the CR update above, so CR NUL LF counts as two line ends. It also does not
    // open a line, so trailing NULs alone are never flushed.
    if (c == 0) return true;
    // The line is flushed before the character that would pass the limit: 300 characters give
    // lines of 255 and 45.
    if (line_.size() == util::kMaxText) Flush();
    line_ += static_cast<char>(c);
    open_ = true;
    return true;
  }
  // A last line without a line end is still a line.
  void Finish() {
    if (open_) Flush();
  }

 private:
  void Flush() {
    text_ += line_;
    text_ += static_cast<char>(kCr);
    line_.clear();
    open_ = false;
  }

  std::string& text_;
  std::string line_;
  bool open_ = false;  // bytes taken since the last line end
  bool lastWasCr_ = false;
};

}  // namespace

bool IsBareFileName(std::string_view name) {
  // Any "..", even inside "a..b", rejects the name.
  if (name.empty() || name.find("..") != std::string_view::npos) return false;
  for (char c : name) {
    const auto b = static_cast<uint8_t>(c);
    // Slashes, backslashes and colons would name another directory or drive. Bytes below 0x20 and
    // 0x7F are control bytes.
    if (c == '/' || c == '\\' || c == ':' || b < 0x20 || b == 0x7F) return false;
  }
  return true;
}

bool ReadReplyText(Terminal& term, std::string_view name, std::string& text) {
  if (!IsBareFileName(name) || !ReplyFileReadable(term, name)) return false;
  StoreEnv& files = term.files;
  SharedFile file;
  file.name = std::string(name);
  if (!OpenShared(files, file, 1, platform::kModeRead | platform::kNoFollow).ok()) return false;
  LineSplitter lines(text);
  std::array<uint8_t, 4096> buffer;
  bool more = true;
  while (more) {
    uint32_t got = 0;
    // A read error or a read of zero bytes ends the loop, keeping the lines taken so far.
    if (!ReadShared(files, file, buffer, got).ok() || got == 0) break;
    // Stops within the buffer at Ctrl-Z; the rest of the file is not read.
    for (uint32_t i = 0; i < got && more; ++i) more = lines.Take(buffer[i]);
  }
  lines.Finish();
  CloseQuiet(files, file);
  return true;
}

}  // namespace brim
