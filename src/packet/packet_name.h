// Names of the download packets of a session: QWK packets are numbered
// .QWK, .QW2, .QW3 ...; Blue Wave packets carry today's weekday and the
// session's packet number (.mo1, .mo2 ...).
#pragma once

#include <string>

namespace brim {

struct Door;

// The extension, with its dot, of the next download packet, from the
// session's packet type and packetSequence and the door's clock.
std::string PacketExtension(Door& door);

}  // namespace brim
