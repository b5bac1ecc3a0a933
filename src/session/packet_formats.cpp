/*
 * Maps a packet type to one of two shared format objects: Qwk for PacketType::Qwk and Blue Wave
 * for any other value.
 */
#include "session/packet_formats.h"

#include "bluewave/bluewave_format.h"
#include "qwk/qwk_format.h"

namespace brim {
namespace {

const QwkFormat kQwk;
const BlueWaveFormat kBlueWave;

}  // namespace

const PacketFormat& FormatOf(PacketType type) {
  return type == PacketType::Qwk ? static_cast<const PacketFormat&>(kQwk) : kBlueWave;
}

const PacketFormat& OtherFormat(PacketType type) {
  return FormatOf(type == PacketType::Qwk ? PacketType::BlueWave : PacketType::Qwk);
}

}  // namespace brim
