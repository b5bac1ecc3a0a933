#include "packet/packet_name.h"

#include "session/door_context.h"
#include "util/strings.h"

namespace brim {
namespace {

constexpr const char* kWeekdayCodes[7] = {"su", "mo", "tu", "we", "th", "fr", "sa"};

}  // namespace

std::string PacketExtension(Door& door) {
  const uint16_t n = door.session.packetSequence;
  if (door.session.packetType == PacketType::Qwk)
    return n == 1 ? ".QWK" : ".QW" + util::IntToStr(n);
  const uint8_t weekday = door.os.clock.Now().weekday;
  return std::string(".") + kWeekdayCodes[weekday % 7] + util::IntToStr(n);
}

}  // namespace brim
