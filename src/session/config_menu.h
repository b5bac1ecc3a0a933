// The caller's configuration menu (the main menu's C command): protocol,
// archiver, default areas, package size, lastread reset and the bulletin
// files that ride along in packets. Everything changes only the in-memory
// UserSettings (the package size only the session); brimuser.dat is
// written at the end of the session.
#pragma once

#include <cstdint>
#include <string_view>

namespace brim {

struct Door;

// Until Q, or until the connection is gone.
void ConfigureMenu(Door& door);
// Asks for the most messages one packet may hold, for this session.
void SetPackageSize(Door& door);
// Four Yes/No questions, one per bulletin file.
void PickFiles(Door& door);

// The package size a typed text stands for: the longest start of it that
// is a signed 16-bit number ("12x" is 12); 500 when there is none.
int16_t PackageSizeFromText(std::string_view text);

}  // namespace brim
