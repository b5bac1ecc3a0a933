#include "door/screen_files.h"

#include <array>
#include <string>

#include "door/caller_io.h"
#include "door/terminal.h"
#include "msgbase/file_access.h"

namespace brim {
namespace {

constexpr size_t kBlockSize = 4096;
constexpr int kLinesPerPage = 22;

// Bytes to show, written in runs; a run is written out before anything
// that changes the colour or waits, so both screens keep the file's order.
class Output {
 public:
  explicit Output(Terminal& term) : term_(term) {}
  ~Output() { Drain(); }
  void Add(uint8_t b) {
    if (b != 0) run_ += static_cast<char>(b);
    if (run_.size() >= kBlockSize) Drain();
  }
  void Drain() {
    if (run_.empty()) return;
    WriteRaw(term_, run_);
    run_.clear();
  }

 private:
  Terminal& term_;
  std::string run_;
};

// The more prompt; false when the caller stops the display.
bool MorePrompt(Terminal& term) {
  const uint8_t foreground = CurrentForeground(term), background = CurrentBackground(term);
  Print(term, term.runtime.morePrompt);
  SetColour(term, foreground, background);
  uint8_t k = GetKey(term);
  if (k >= 'a' && k <= 'z') k = static_cast<uint8_t>(k - 'a' + 'A');
  if (k == 27 || k == 'N') return false;
  GotoColumn(term, 1);
  ClearToEol(term);
  return true;
}

}  // namespace

void ShowAnsiFile(Terminal& term, std::string_view fileName, bool pause) {
  std::string name(fileName);
  if (name.find('.') == std::string::npos) name += ".ANS";
  if (!FileExists(term.files, name)) {
    PrintLine(term, "|03U|11nable to find |15\"" + name + "\"|11!  |03P|11lease inform SysOp.");
    return;
  }
  platform::FileSystem& fs = term.os.fs;
  platform::FileHandle file;
  if (fs.Open(name, platform::kModeRead, file) != platform::fserr::kOk) return;

  // A three-byte window, so that a pipe code is seen before its "|" is sent.
  std::array<uint8_t, 3> w{0, 0, 0};
  int line = 1, skip = 0;
  std::array<uint8_t, kBlockSize> block;
  Output out(term);
  for (;;) {
    size_t got = 0;
    if (fs.Read(file, block.data(), block.size(), got) != platform::fserr::kOk) {
      fs.Close(file);
      return;
    }
    if (got == 0) break;
    for (size_t i = 0; i < got; ++i) {
      w = {w[1], w[2], block[i]};
      if (w[0] == '|') {
        out.Drain();
        if (ApplyPipeCode(term, std::string_view(reinterpret_cast<const char*>(w.data()), 3)))
          skip = 1;
      }
      if (line == kLinesPerPage + 1 && pause) {
        out.Drain();
        if (!MorePrompt(term)) {
          fs.Close(file);
          NewLine(term);
          return;
        }
        line = 1;
      }
      if (w[0] == '\n') ++line;
      if (skip == 0)
        out.Add(w[0]);
      else if (++skip == 4)
        skip = 0;
    }
  }
  // The bytes still in the window, but for the digits of a code that ended
  // the file.
  if (skip == 0) {
    out.Add(w[1]);
    out.Add(w[2]);
  } else if (skip == 3) {
    out.Add(w[2]);
  }
  out.Drain();
  fs.Close(file);
}

}  // namespace brim
