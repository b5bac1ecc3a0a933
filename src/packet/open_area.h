// The door's one open message area: opening an area of the area table as
// the current base, and the caller's lastread pointer in it.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

namespace brim {

struct Door;
class MessageBase;

// Creates the store named by the identifier's first character ("F"/"f" Fido,
// "S"/"s" Squish) for the path that follows; none for any other character.
std::unique_ptr<MessageBase> MakeBase(Door& door, std::string_view identifier);
// MakeBase, then OpenBase; none when that fails.
std::unique_ptr<MessageBase> OpenExistingBase(Door& door, std::string_view identifier);
// CloseBase and destroy; true when CloseBase gave 0. The base becomes none.
bool CloseAndDispose(std::unique_ptr<MessageBase>& base);
void DisposeBase(std::unique_ptr<MessageBase>& base);

// Opens area n as door.open.currentBase; false when it cannot be opened.
bool OpenArea(Door& door, int n);
int32_t AreaLastRead(Door& door);
void StoreAreaLastRead(Door& door);

}  // namespace brim
