// Where the local screen is shown and where the sysop's keys come from.
//
// Three back-ends: the terminal console (ncurses, for local sessions), the
// headless console (remote sessions: nothing drawn, local messages to
// standard error) and the memory console (tests: a scripted key queue).
// Keys follow the PC keyboard: an ordinary key is its character; an
// extended key (cursor keys, F-keys, Alt+letter) is read as 0 followed by
// its scan code on the next ReadKey.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <string_view>

namespace brim::platform {

class Screen;

class Console {
 public:
  virtual ~Console() = default;
  // Shows the screen's cells if they changed (terminal only).
  virtual void Present(Screen& screen) = 0;
  virtual bool KeyPressed() = 0;
  // The next key byte; 0 when none is waiting.
  virtual uint8_t ReadKey() = 0;
  // Rings the terminal bell where there is one.
  virtual void Bell() = 0;
  // A line for the sysop outside the screen cells (headless: standard
  // error, plain text without pipe codes); the terminal shows it on screen
  // already and ignores it.
  virtual void Message(std::string_view plainText) = 0;
  // Before and after an external program runs in the foreground.
  virtual void Suspend() = 0;
  virtual void Resume(Screen& screen) = 0;
  // At program end: restore the terminal; the last screen stays readable.
  virtual void Shutdown(Screen& screen) = 0;
};

// The controlling terminal through ncurses; a headless console when standard
// input or output is not a usable terminal.
std::unique_ptr<Console> MakeTerminalConsole();
std::unique_ptr<Console> MakeHeadlessConsole();

// Scan codes of the PC keyboard that the door acts on.
namespace scan {
inline constexpr uint8_t kAltH = 35, kAltK = 37, kAltZ = 44, kAltC = 46;
inline constexpr uint8_t kF1 = 59, kHome = 71, kUp = 72, kLeft = 75, kRight = 77,
                         kEnd = 79, kDown = 80, kDelete = 83;
}  // namespace scan

class MemoryConsole : public Console {
 public:
  void Present(Screen&) override {}
  bool KeyPressed() override { return !keys_.empty(); }
  uint8_t ReadKey() override;
  void Bell() override { ++bells; }
  void Message(std::string_view text) override { messages += text; }
  void Suspend() override { ++suspends; }
  void Resume(Screen&) override {}
  void Shutdown(Screen&) override { shutDown = true; }

  void PushKeys(std::string_view keys);
  void PushExtended(uint8_t scanCode);

  int bells = 0;
  int suspends = 0;
  bool shutDown = false;
  std::string messages;

 private:
  std::deque<uint8_t> keys_;
};

}  // namespace brim::platform
