// The packet format of a packet type: the one place that knows both
// formats.
#pragma once

#include "packet/packet_format.h"
#include "session/session_state.h"

namespace brim {

const PacketFormat& FormatOf(PacketType type);
// The format the caller is not using: a reply packet may come in either.
const PacketFormat& OtherFormat(PacketType type);

}  // namespace brim
