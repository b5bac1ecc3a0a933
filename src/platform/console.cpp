// The memory console (tests) and the headless console (remote sessions).
#include <unistd.h>

#include <string>

#include "platform/console.h"

namespace brim::platform {

uint8_t MemoryConsole::ReadKey() {
  if (keys_.empty()) return 0;
  const uint8_t k = keys_.front();
  keys_.pop_front();
  return k;
}

void MemoryConsole::PushKeys(std::string_view keys) {
  for (char c : keys) keys_.push_back(static_cast<uint8_t>(c));
}

void MemoryConsole::PushExtended(uint8_t scanCode) {
  keys_.push_back(0);
  keys_.push_back(scanCode);
}

namespace {

// Standard input and output may be the caller's connection, so nothing is
// drawn; the sysop's messages go to standard error for the BBS's log.
class HeadlessConsole : public Console {
 public:
  void Present(Screen&) override {}
  bool KeyPressed() override { return false; }
  uint8_t ReadKey() override { return 0; }
  void Bell() override {}
  void Message(std::string_view text) override {
    size_t done = 0;
    while (done < text.size()) {
      const ssize_t n = write(STDERR_FILENO, text.data() + done, text.size() - done);
      if (n <= 0) return;
      done += static_cast<size_t>(n);
    }
  }
  void Suspend() override {}
  void Resume(Screen&) override {}
  void Shutdown(Screen&) override {}
};

}  // namespace

std::unique_ptr<Console> MakeHeadlessConsole() { return std::make_unique<HeadlessConsole>(); }

}  // namespace brim::platform
