#include "transfer/external_programs.h"

#include "door/caller_io.h"
#include "door/serial_port.h"
#include "door/terminal.h"
#include "platform/work_tree.h"
#include "transfer/transfer_state.h"

namespace brim {
namespace {

// How long after the transfer driver ends the caller's input is dropped.
constexpr uint32_t kTransferTailMs = 1000;

// Where a program's messages go: the debug trace when it is on; -1 is
// /dev/null. Never the caller's connection.
int MessageFd(const Terminal& term) {
  return term.trace.Descriptor();
}

platform::ProgramResult Run(Terminal& term, platform::ProgramRun run) {
  if (run.workDir.empty()) run.workDir = term.os.fs.CurrentDir();
  run.stderrFd = MessageFd(term);
  // Everything the caller is owed goes out before the program owns the line.
  FlushOutput(term);
  term.os.console.Suspend();
  platform::ProgramResult result = term.os.processes.Run(run);
  term.os.console.Resume(term.screen);
  return result;
}

}  // namespace

platform::ProgramResult RunArchiverProgram(Terminal& term, const std::string& program,
                                           std::string_view arguments) {
  platform::ProgramRun run;
  run.program = program;
  run.arguments = std::string(arguments);
  run.stdinFd = -1;
  run.stdoutFd = MessageFd(term);
  return Run(term, std::move(run));
}

platform::ProgramResult RunTransferDriver(Terminal& term, const std::string& program,
                                          std::string_view arguments) {
  platform::ProgramRun run;
  run.program = program;
  run.arguments = std::string(arguments);
  const int port = term.port ? term.port->fd() : -1;
  // The driver speaks no telnet: on a telnet connection the door relays.
  if (term.port && term.port->telnet()) {
    run.telnetFd = port;
  } else {
    run.stdinFd = port;
    run.stdoutFd = port;
  }
  const platform::ProgramResult result = Run(term, std::move(run));
  // The caller's program goes on sending for a moment after the driver has
  // ended (the last acknowledgements, cancel bursts); read as keys, those
  // bytes would redraw menus and start commands.
  if (term.port) PortDiscardInput(*term.port, term.os.clock, kTransferTailMs);
  return result;
}

bool RunUnarchiver(Terminal& term, const TransferState& transfer, std::string_view arguments) {
  return RunArchiverProgram(term, transfer.unarchiverProgram, arguments).started;
}

platform::ProgramResult RunBoundedUnarchiver(Terminal& term, const TransferState& transfer,
                                             std::string_view dir, std::string_view arguments,
                                             uint64_t limit) {
  platform::ProgramRun run;
  run.program = transfer.unarchiverProgram;
  run.arguments = std::string(arguments);
  run.workDir = term.os.fs.HostPath(dir);
  run.stdinFd = -1;
  run.stdoutFd = MessageFd(term);
  // One byte over, so that a file cut at the limit still shows as too much.
  run.fileSizeLimit = limit + 1;
  const std::string tree(dir);
  run.keepRunning = [&term, tree, limit] {
    return platform::TreeBytes(term.os.fs, tree) <= limit;
  };
  return Run(term, std::move(run));
}

}  // namespace brim
