// What the program was built with, for the identification lines at start.
#pragma once

#include <string>

namespace brim {

// The door's version text, as the packets, the tear line and the debug
// trace show it.
inline constexpr char kDoorVersion[] = "1.00 Beta - OS/2";

// The compiler and its version, for example "g++ 12.2.0".
std::string BuildTools();
// The build date as "2000/05/02".
std::string BuildDate();

}  // namespace brim
