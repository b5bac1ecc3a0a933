#include "transfer/external_programs.h"

#include "door/caller_io.h"
#include "door/serial_port.h"
#include "platform/work_tree.h"
#include "session/door_context.h"

namespace brim {
namespace {

// How long after the transfer driver ends the caller's input is dropped.
constexpr uint32_t kTransferTailMs = 1000;

// Where a program's messages go: the debug trace when it is on; -1 is
// /dev/null. Never the caller's connection.
int MessageFd(const Door& door) {
  return door.debug.Descriptor();
}

platform::ProgramResult Run(Door& door, platform::ProgramRun run) {
  if (run.workDir.empty()) run.workDir = door.os.fs.CurrentDir();
  run.stderrFd = MessageFd(door);
  // Everything the caller is owed goes out before the program owns the line.
  FlushOutput(door);
  door.os.console.Suspend();
  platform::ProgramResult result = door.os.processes.Run(run);
  door.os.console.Resume(door.term.screen);
  return result;
}

}  // namespace

platform::ProgramResult RunArchiverProgram(Door& door, const std::string& program,
                                           std::string_view arguments) {
  platform::ProgramRun run;
  run.program = program;
  run.arguments = std::string(arguments);
  run.stdinFd = -1;
  run.stdoutFd = MessageFd(door);
  return Run(door, std::move(run));
}

platform::ProgramResult RunTransferDriver(Door& door, const std::string& program,
                                          std::string_view arguments) {
  platform::ProgramRun run;
  run.program = program;
  run.arguments = std::string(arguments);
  const int port = door.term.port ? door.term.port->fd() : -1;
  // The driver speaks no telnet: on a telnet connection the door relays.
  if (door.term.port && door.term.port->telnet()) {
    run.telnetFd = port;
  } else {
    run.stdinFd = port;
    run.stdoutFd = port;
  }
  const platform::ProgramResult result = Run(door, std::move(run));
  // The caller's program goes on sending for a moment after the driver has
  // ended (the last acknowledgements, cancel bursts); read as keys, those
  // bytes would redraw menus and start commands.
  if (door.term.port) PortDiscardInput(*door.term.port, door.os.clock, kTransferTailMs);
  return result;
}

bool RunUnarchiver(Door& door, std::string_view arguments) {
  return RunArchiverProgram(door, door.transfer.unarchiverProgram, arguments).started;
}

platform::ProgramResult RunBoundedUnarchiver(Door& door, std::string_view dir,
                                             std::string_view arguments, uint64_t limit) {
  platform::ProgramRun run;
  run.program = door.transfer.unarchiverProgram;
  run.arguments = std::string(arguments);
  run.workDir = door.os.fs.HostPath(dir);
  run.stdinFd = -1;
  run.stdoutFd = MessageFd(door);
  // One byte over, so that a file cut at the limit still shows as too much.
  run.fileSizeLimit = limit + 1;
  const std::string tree(dir);
  run.keepRunning = [&door, tree, limit] {
    return platform::TreeBytes(door.os.fs, tree) <= limit;
  };
  return Run(door, std::move(run));
}

}  // namespace brim
