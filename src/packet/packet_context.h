// What the packet layer works on, handed down by the session: the caller's
// side of the message areas, and on top of it what building a download
// packet and importing a reply packet read. The transfer programs come as
// functions, so that the formats ask for a file to be received or a list
// line to be added without knowing how the session does it.
#pragma once

#include <cstdint>
#include <functional>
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
#include "platform/process.h"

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
// Stores `value` as the caller's lastread pointer of the open area.
void StoreLastRead(CallerAreas& c, int32_t value);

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
  std::vector<std::string> bulletins;   // host paths of the bulletins asked for
  // Appends a line to the archiver's list file.
  std::function<void(std::string_view list, std::string_view line)> appendListLine;
};

// Runs the caller's unarchiver in `dir` (a door name) with `arguments`,
// bounded by `limit` bytes.
using BoundedUnarchiver = std::function<platform::ProgramResult(
    std::string_view dir, std::string_view arguments, uint64_t limit)>;

// What importing a reply packet reads.
struct ImportContext {
  CallerAreas caller;
  const DoorConfig& config;
  const SystemParams& params;
  const std::string& startDir;  // where the record of posted replies lives
  // Lets the caller upload the file into the current directory.
  std::function<bool(std::string_view fileName)> receive;
  BoundedUnarchiver unarchive;
};

}  // namespace brim
