#include "door/local_console.h"

#include <string>

#include "session/door_context.h"

namespace brim {

void LocalConsoleLine(Door& door, std::string_view text) {
  for (char c : text) door.screen.Put(static_cast<uint8_t>(c));
  door.screen.Put('\r');
  door.screen.Put('\n');
  door.os.console.Message(std::string(text) + "\n");
}

}  // namespace brim
