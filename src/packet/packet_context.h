// What the packet layer works on, handed down by the session: the caller's
// side of the message areas, and on top of it what building a download
// packet and importing a reply packet read.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "bbs/access_check.h"
#include "bbs/area_table.h"
#include "bbs/last_user.h"
#include "bbs/open_area_state.h"
#include "bbs/system_params.h"
#include "bbs/user_settings.h"
#include "door/door_config.h"
#include "door/terminal.h"
#include "transfer/archiving.h"
#include "transfer/transfer_state.h"

namespace brim {

// The caller and the message areas: his line, logs and files (term), the
// area table, the access rules (which hold his names and sysop standing),
// his settings (selection, names, level, archiver), the last-user record
// that names his lastread slots, and the door's one open area.
struct CallerAreas {
  Terminal& term;
  const AreaTable& areas;
  AccessRules rules;
  UserSettings& user;
  const LastUserRecord& lastUser;
  OpenAreaState& open;
};

// Whether area n exists, opens (as c.open's current base) and the caller
// may use it.
bool MayUseArea(CallerAreas& c, int n);

// The bulletins the caller's settings ask for in his packets.
BulletinChoice BulletinsOf(const UserSettings& user);

// What building a download packet reads.
struct BuildContext {
  CallerAreas caller;
  const DoorConfig& config;
  const SystemParams& params;
  // The download's choice: every marked area of the selection, or one.
  bool allAreas = false;
  int chosenArea = 0;
  const std::vector<uint8_t>& newMail;  // by area number: 1 = the summary marked it
  int16_t maxMessages = 0;              // the package size
};

// What importing a reply packet reads.
struct ImportContext {
  CallerAreas caller;
  const DoorConfig& config;
  const SystemParams& params;
  const std::string& startDir;  // where the record of posted replies lives
  TransferState& transfer;      // the caller's unarchiver; whether the reply was received
};

}  // namespace brim
