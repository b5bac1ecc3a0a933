// Door: the one context of a door run. Every process-wide record lives here
// and every operation of the door receives it by reference; nothing is kept
// in globals. Operating-system access goes through `os`.
#pragma once

#include <memory>

#include "bbs/access.h"
#include "bbs/area_table.h"
#include "bbs/last_user.h"
#include "bbs/system_params.h"
#include "door/caller_info.h"
#include "door/runtime_state.h"
#include "msgbase/store_env.h"
#include "packet/open_area_state.h"
#include "platform/platform.h"
#include "platform/screen.h"
#include "session/debug_trace.h"
#include "session/door_diagnostics.h"
#include "session/door_config.h"
#include "session/session_state.h"
#include "session/user_settings.h"
#include "transfer/transfer_state.h"

namespace brim {

struct Door {
  explicit Door(platform::Platform& platform)
      : os(platform), store{platform.fs, platform.clock, diagnostics} {}
  Door(const Door&) = delete;
  Door& operator=(const Door&) = delete;

  platform::Platform& os;
  platform::Screen screen;              // the sysop's local screen
  std::unique_ptr<platform::Port> port;  // the caller's connection; none in local mode

  DoorConfig config;
  DebugTrace debug;
  DoorDiagnostics diagnostics{*this};
  StoreEnv store;  // the file layer's and the message stores' own environment
  CallerInfo caller;
  RuntimeSettings runtime;
  DoorRuntime rt;
  SystemParams params;
  AreaTable areas;
  AccessClasses classes;
  LastUserRecord lastUser;
  UserSettings user;
  SessionState session;
  DownloadState download;
  OpenAreaState open;
  TransferState transfer;
};

}  // namespace brim
