/*
 * Routes each store diagnostic to one of the door's outlets: Trace to the debug trace, Sysop to
 * the local console, Activity to the activity log.
 */
#include "session/door_diagnostics.h"

#include "door/debug_trace.h"
#include "door/local_console.h"
#include "door/logs.h"
#include "session/door_context.h"

namespace brim {

void DoorDiagnostics::Trace(std::string_view line) { DebugLine(door_.debug, line); }
void DoorDiagnostics::Sysop(std::string_view line) { LocalConsoleLine(door_.term, line); }
void DoorDiagnostics::Activity(std::string_view line) { LogLine(door_.term, line); }

}  // namespace brim
