// A door for the transfer tests: a work directory to run programs in, a bin
// directory on the PATH for the small scripts that stand in for archivers
// and drivers, and readers for what those scripts and the door left behind.
#pragma once

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "door/runtime_fixture.h"
#include "msgbase/file_access.h"
#include "session/door_context.h"
#include "session/door_trace.h"
#include "support/test_door.h"
#include "transfer/archiving.h"
#include "transfer/external_programs.h"
#include "transfer/protocol.h"

namespace brim::test {

class TransferTest : public ::testing::Test {
 protected:
  TransferTest() {
    t.dir.MakeDir("bin");
    t.dir.MakeDir("work");
    t.env = platform::FixedEnvironment(t.dir / "bin" + ":/usr/bin:/bin", {});
    t.door.session.startDir = t.dir.path();
    t.door.config.LogPath = t.dir.path() + "/";
    t.door.caller.comPort = 2;
    StartCall(t);
    EXPECT_EQ(t.fs->ChangeDir("work"), 0);
  }

  // An executable script in bin/ that writes what it was given to
  // <name>.rec beside bin/: its arguments as "[word]" each, its directory,
  // and what its standard input is; then runs `body` and exits with `status`.
  std::string Program(std::string_view name, std::string_view body = "", int status = 0) {
    const std::string record = t.dir / (std::string(name) + ".rec");
    std::string script = "#!/bin/sh\n{ for a in \"$@\"; do printf '[%s]' \"$a\"; done; echo;\n"
                         "  pwd; readlink /proc/$$/fd/0; } > '" + record + "'\n";
    script += std::string(body) + "\nexit " + std::to_string(status) + "\n";
    const std::string path = t.dir / ("bin/" + std::string(name));
    t.dir.Write("bin/" + std::string(name), script);
    chmod(path.c_str(), 0755);
    return path;
  }
  // The lines a Program wrote: arguments, directory, standard input.
  struct Record {
    std::string args, cwd, stdinTarget;
  };
  Record Recorded(std::string_view name) {
    const std::string file = std::string(name) + ".rec";
    Record r;
    if (!t.dir.Exists(file)) return r;
    std::string text = t.dir.Read(file);
    std::string* fields[] = {&r.args, &r.cwd, &r.stdinTarget};
    size_t pos = 0;
    for (std::string* f : fields) {
      size_t end = text.find('\n', pos);
      if (end == std::string::npos) break;
      *f = text.substr(pos, end - pos);
      pos = end + 1;
    }
    return r;
  }

  void DebugOn() {
    t.door.config.Debug = true;
    OpenDebugTrace(t.door);
  }
  // The debug trace (it lives in the directory the door was in when opened).
  std::string DebugText() const {
    return t.dir.Exists("work/debug.txt") ? t.dir.Read("work/debug.txt") : "";
  }
  std::string ActivityLog() const {
    return t.dir.Exists("Brim1.LOG") ? t.dir.Read("Brim1.LOG") : "";
  }
  // Every row of the local screen, one line each.
  std::string ScreenText() const {
    std::string all;
    for (int row = 1; row <= 25; ++row) all += t.door.term.screen.RowText(row) + "\n";
    return all;
  }
  std::string work() const { return t.dir / "work"; }

  // The transfer calls as the session makes them, on the test door's
  // records; a choice the caller makes is kept as the session keeps it.
  void ResolveChoice() {
    Door& d = t.door;
    d.user.archiver = ResolveArchiver(d.term, d.config, d.transfer, d.user.archiver, d.session.startDir);
  }
  void PickArchiverChoice() {
    Door& d = t.door;
    d.user.archiver = PickArchiver(d.term, d.config, d.transfer, d.user.archiver, d.session.startDir);
  }
  void PickProtocolChoice() {
    Door& d = t.door;
    d.user.protocol = PickProtocol(d.term, d.config, d.user.protocol, d.session.startDir);
  }
  bool Archive(std::string_view list) {
    Door& d = t.door;
    return ArchivePacket(d.term, d.config, d.transfer, d.user.archiver, d.session.packetName, list);
  }
  bool Unarchive(std::string_view arguments) {
    return RunUnarchiver(t.door.term, t.door.transfer, arguments);
  }
  bool Send(std::string_view file) {
    return SendPacket(t.door.term, t.door.config, t.door.user.protocol, file);
  }
  bool Receive(std::string_view file) {
    return ReceiveFile(t.door.term, t.door.config, t.door.transfer, t.door.user.protocol, file);
  }

  TestDoor t;
};

}  // namespace brim::test
