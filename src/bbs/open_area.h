// The door's one open message area: opening an area of the area table as
// the current base, and the caller's lastread pointer in it.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

#include "bbs/area_table.h"
#include "bbs/last_user.h"
#include "bbs/open_area_state.h"
#include "door/debug_trace.h"
#include "msgbase/store_env.h"

namespace brim {

class MessageBase;

// Creates the store named by the identifier's first character ("F"/"f" Fido,
// "S"/"s" Squish) for the path that follows; none for any other character.
std::unique_ptr<MessageBase> MakeBase(StoreEnv& env, std::string_view identifier);
// MakeBase, then OpenBase; none when that fails.
std::unique_ptr<MessageBase> OpenExistingBase(StoreEnv& env, std::string_view identifier);
// CloseBase and destroy; true when CloseBase gave 0. The base becomes none.
bool CloseAndDispose(std::unique_ptr<MessageBase>& base);
void DisposeBase(std::unique_ptr<MessageBase>& base);

// Opens area n as open.currentBase; false when it cannot be opened.
bool OpenArea(StoreEnv& env, DebugTrace& trace, const AreaTable& areas, int n,
              OpenAreaState& open);
// The caller's lastread pointer in the open area (0 without one), in the
// slot the last-user record names.
int32_t AreaLastRead(const OpenAreaState& open, const LastUserRecord& lastUser);
// Stores `number` as the caller's pointer in the open area.
void StoreAreaLastRead(OpenAreaState& open, const LastUserRecord& lastUser, int32_t number);

}  // namespace brim
