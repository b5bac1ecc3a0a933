/*
 * Reserves 20001 characters of capacity for a message's text; when that allocation fails it traces
 * the failure and ends the door with exit code 0.
 */
#include "packet/packet_format.h"

#include <new>

#include "door/debug_trace.h"
#include "platform/program_exit.h"

namespace brim {
namespace {

constexpr size_t kTextBufferSize = 20001;

}  // namespace

void ReserveMessageText(DebugTrace& trace, std::string& text) {
  try {
    text.reserve(kTextBufferSize);
  } catch (const std::bad_alloc&) {
    DebugLine(trace, "no mem for sarray");
    EndProgram(0);
  }
}

}  // namespace brim
