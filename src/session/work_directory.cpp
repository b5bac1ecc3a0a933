/*
 * Keeps the node's work directory. EnterWorkDirectory names the directory and moves into it.
 * CleanWorkDirectory empties it and then moves back to the start directory, so after a clean the
 * current directory is no longer the work directory.
 */
#include "session/work_directory.h"

#include "door/debug_trace.h"
#include "door/logs.h"
#include "platform/program_exit.h"
#include "platform/work_tree.h"
#include "session/door_context.h"
#include "util/strings.h"

namespace brim {

void EnterWorkDirectory(Door& door) {
  auto& fs = door.os.fs;
  SessionState& s = door.session;
  // With node 3 and WorkDirectory "/tmp/brim" the name is "/tmp/brim.3", cut to util::kMaxText
  // characters.
  s.workDir = util::Cut(door.config.WorkDirectory + "." + util::IntToStr(door.caller.node),
                        util::kMaxText);
  DebugLine(door.debug, "work dir is " + s.workDir);
  if (fs.ChangeDir(s.workDir) == platform::fserr::kOk) return;
  // If the directory cannot be created, this returns without a message and the start directory
  // stays current.
  if (fs.MakeDir(s.workDir) != platform::fserr::kOk) return;
  if (fs.ChangeDir(s.workDir) != platform::fserr::kOk)
    ErrorLog(door.term, "Error changing to work dir ", 255, true);
}

void CleanWorkDirectory(Door& door) {
  auto& fs = door.os.fs;
  const uint16_t err = fs.ChangeDir(door.session.workDir);
  if (err != platform::fserr::kOk) {
    DebugLine(door.debug, "error " + util::IntToStr(err) + " changing to work dir!!!");
    return;
  }
  LogLine(door.term, "Cleaning work directory");
  // Callers' packets put links, directories and dot-files here too; all of
  // it goes, links as themselves. What cannot be removed stays; the rest
  // still goes.
  if (!platform::EmptyDirectory(fs, door.session.workDir))
    DebugLine(door.debug, "work dir not emptied completely");
  if (fs.ChangeDir(door.session.startDir) != platform::fserr::kOk) {
    DebugLine(door.debug, "Error changing to main dir!!");
    EndProgram(250);
  }
}

}  // namespace brim
