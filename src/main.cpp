// brim: the offline-mail door. The BBS starts it once per caller.
//
// main builds the real platform (host files at the current directory, the
// system clock, the terminal console for a local session started with /L,
// else a headless one, host processes and environment, the caller's port on
// the drop file's handle), runs the session and returns its exit code.
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "door/caller_io.h"
#include "door/debug_trace.h"
#include "door/serial_port.h"
#include "door/usage.h"
#include "platform/platform.h"
#include "platform/program_exit.h"
#include "session/door_context.h"
#include "session/door_trace.h"
#include "session/session_flow.h"

namespace {

// /L (or -L, /LOCAL) anywhere on the command line: the sysop sits at this
// terminal. Otherwise standard input and output may be the caller's line.
bool LocalSession(const std::vector<std::string>& arguments) {
  for (const std::string& a : arguments)
    if (a.size() >= 2 && (a[0] == '/' || a[0] == '-') && (a[1] == 'L' || a[1] == 'l')) return true;
  return false;
}

// Help and version as a Linux command gives them: on standard output,
// before anything of a session starts.
bool AnsweredAtOnce(const std::vector<std::string>& arguments) {
  for (const std::string& a : arguments) {
    const std::string text = brim::AsksForHelp(a) ? brim::UsageText()
                             : brim::AsksForVersion(a) ? brim::VersionText()
                                                       : "";
    if (text.empty()) continue;
    std::fputs(text.c_str(), stdout);
    return true;
  }
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace brim;
  auto env = platform::MakeHostEnvironment(argc, argv);
  if (AnsweredAtOnce(env->Arguments())) return 0;
  const bool local = LocalSession(env->Arguments());
  auto console = local ? platform::MakeTerminalConsole() : platform::MakeHeadlessConsole();
  auto fs = platform::MakeHostFileSystem("");
  auto clock = platform::MakeSystemClock();
  auto processes = platform::MakeHostProcesses();
  platform::Platform services{*fs, *clock, *console, *processes, *env, [](uint32_t handle) {
                                return platform::MakeFdPort(static_cast<int>(handle));
                              }};
  auto door = std::make_unique<Door>(services);

  int code = 0;
  try {
    DoorMain(*door);
    SetColour(door->term, 7, 0);
    ClearScreen(door->term);
  } catch (const ProgramExit& exit) {
    code = exit.code;
  }
  PortFlush(door->term);
  CloseDebugTrace(*door);
  console->Shutdown(door->term.screen);
  return code;
}
