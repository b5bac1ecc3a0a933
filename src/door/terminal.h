// Terminal: the door runtime as the layers above it see it: the caller's
// connection, the sysop's local screen and status line, the supervision
// state that runs while the door waits for a key, the debug trace, the file
// layer and where the logs go. It reads the caller's record and the
// runtime's texts; it owns neither.
#pragma once

#include <memory>
#include <string>

#include "door/caller_info.h"
#include "door/debug_trace.h"
#include "door/runtime_state.h"
#include "msgbase/store_env.h"
#include "platform/platform.h"
#include "platform/screen.h"

namespace brim {

// Where the logs are written; the settings they come from may change while
// the door starts, so these are the live values.
struct LogPlaces {
  const std::string& logPath;   // the activity log's directory
  const std::string& logFile;   // its name, before the node number
  const std::string& startDir;  // ERROR.LOG's directory; empty before it is known
};

struct Terminal {
  Terminal(platform::Platform& platform, StoreEnv& fileLayer, DebugTrace& debugTrace,
           const CallerInfo& callerInfo, const RuntimeSettings& runtimeSettings,
           LogPlaces logPlaces)
      : os(platform),
        files(fileLayer),
        trace(debugTrace),
        caller(callerInfo),
        runtime(runtimeSettings),
        logs(logPlaces) {}
  Terminal(const Terminal&) = delete;
  Terminal& operator=(const Terminal&) = delete;

  platform::Platform& os;
  StoreEnv& files;
  DebugTrace& trace;
  platform::Screen screen;               // the sysop's local screen
  std::unique_ptr<platform::Port> port;  // the caller's connection; none in local mode
  DoorRuntime rt;
  const CallerInfo& caller;
  const RuntimeSettings& runtime;
  LogPlaces logs;
  // The node's activity log while an ActivityLogHeldOpen (door/logs.h)
  // keeps it open; closed otherwise.
  platform::FileHandle activityLog;
};

}  // namespace brim
