// The command's usage and version, as `brim --help` and `brim --version`
// print them on standard output and the help screen shows them.
#pragma once

#include <string>
#include <string_view>

namespace brim {

// The synopsis and the switches, lines ending in LF.
std::string UsageText();
// "brim " and the door's version, with a line end.
std::string VersionText();

// "/?" or "-?" (with anything after it), "-h" or "--help".
bool AsksForHelp(std::string_view argument);
bool AsksForVersion(std::string_view argument);

}  // namespace brim
