// Door: the composition root of a door run, built by main and the session
// loop. It owns every record of the run and composes the layers' own
// contexts from them: the stores' environment (`store`) and the door
// runtime's terminal (`term`). The layers below the session take those
// narrow contexts and the records by name (`door.term`, `door.areas`, ...);
// none of them sees a Door. Nothing is kept in globals; operating-system
// access goes through `os`.
#pragma once

#include "bbs/access.h"
#include "bbs/area_table.h"
#include "bbs/last_user.h"
#include "bbs/open_area_state.h"
#include "bbs/system_params.h"
#include "bbs/user_settings.h"
#include "door/caller_info.h"
#include "door/debug_trace.h"
#include "door/door_config.h"
#include "door/terminal.h"
#include "msgbase/store_env.h"
#include "platform/platform.h"
#include "session/door_diagnostics.h"
#include "session/session_state.h"
#include "transfer/transfer_state.h"

namespace brim {

struct Door {
  explicit Door(platform::Platform& platform)
      : os(platform),
        store{platform.fs, platform.clock, diagnostics},
        term{platform, store, debug, caller, runtime,
             LogPlaces{config.LogPath, config.LogFile, session.startDir}} {}
  Door(const Door&) = delete;
  Door& operator=(const Door&) = delete;

  platform::Platform& os;
  DoorConfig config;
  DebugTrace debug;
  DoorDiagnostics diagnostics{*this};
  StoreEnv store;  // the file layer's and the message stores' own environment
  CallerInfo caller;
  RuntimeSettings runtime;
  SessionState session;
  Terminal term;  // the caller's line and the sysop's screen
  SystemParams params;
  AreaTable areas;
  AccessClasses classes;
  LastUserRecord lastUser;
  UserSettings user;
  DownloadState download;
  OpenAreaState open;
  TransferState transfer;
};

// The caller passes the sysop test of the configuration.
inline bool CallerIsSysop(const Door& door) { return IsSysop(door.caller, door.config.SysSec); }

}  // namespace brim
