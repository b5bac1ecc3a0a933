/*
 * Builds the help and version texts and recognises the arguments that ask for them. main answers
 * these on standard output before any session starts.
 */
#include "door/usage.h"

#include "util/build_info.h"

namespace brim {

std::string UsageText() {
  return "usage: brim [/L] [/N<node>] [/P<path>] [/S<level>] [/Z<real_name>]\n"
         "       brim /? | -h | --help | --version\n"
         "\n"
         "\"-\" works as well as \"/\", and letters may be in either case.\n"
         "  /L              local session at this terminal; needs /S and /Z\n"
         "  /N<node>        node number (default 1)\n"
         "  /P<path>        directory of the drop file (default: the root directory)\n"
         "  /S<level>       security level\n"
         "  /Z<real_name>   the caller's real name; underscores stand for blanks\n"
         "  /?, -h, --help  this help\n"
         "  --version       the door's version\n";
}

std::string VersionText() { return std::string("brim ") + kDoorVersion + "\n"; }

// Only the first two characters count in the slash or dash form, so "/?" and "-?x" ask for help
// while "?" alone does not. "-h" and "--help" must match exactly.
bool AsksForHelp(std::string_view argument) {
  if (argument.size() >= 2 && (argument[0] == '/' || argument[0] == '-') && argument[1] == '?')
    return true;
  return argument == "-h" || argument == "--help";
}

bool AsksForVersion(std::string_view argument) { return argument == "--version"; }

}  // namespace brim
