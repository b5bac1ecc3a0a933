#include "util/build_info.h"

// The build sets both; a stray build without them still names something.
#ifndef BRIM_COMPILER
#define BRIM_COMPILER "unknown compiler"
#endif
#ifndef BRIM_BUILD_DATE
#define BRIM_BUILD_DATE "0000/00/00"
#endif

namespace brim {

std::string BuildTools() { return BRIM_COMPILER; }
std::string BuildDate() { return BRIM_BUILD_DATE; }

}  // namespace brim
