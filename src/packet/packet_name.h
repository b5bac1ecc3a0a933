// Names of a session's packets: the BBS's root name and the extension the
// packet format gives (QWK packets are numbered .QWK, .QW2 ...; Blue Wave
// packets carry the weekday and the session's packet number, .mo1 ...).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace brim {

class PacketFormat;

// The next download packet: rootName and the format's extension for the
// session's packet number `sequence` on `weekday` (0 Sunday), cut to 80.
std::string DownloadPacketName(const PacketFormat& format, std::string_view rootName,
                               uint16_t sequence, uint8_t weekday);

// The reply packet the upload command looks for: rootName and the format's
// reply extension, cut to 20.
std::string ReplyPacketName(const PacketFormat& format, std::string_view rootName);

}  // namespace brim
