/*
 * Builds packet file names from the BBS root name and the format's extension, cut to a fixed
 * width.
 */
#include "packet/packet_name.h"

#include "packet/packet_format.h"
#include "util/strings.h"

namespace brim {
namespace {

constexpr size_t kPacketNameWidth = 80;
constexpr size_t kReplyNameWidth = 20;

}  // namespace

std::string DownloadPacketName(const PacketFormat& format, std::string_view rootName,
                               uint16_t sequence, uint8_t weekday) {
  // Download names allow 80 characters, reply names only 20, so a long root name shortens a reply
  // name first.
  return util::Cut(std::string(rootName) + format.PacketExtension(sequence, weekday),
                   kPacketNameWidth);
}

std::string ReplyPacketName(const PacketFormat& format, std::string_view rootName) {
  return util::Cut(std::string(rootName) + std::string(format.ReplyExtension()), kReplyNameWidth);
}

}  // namespace brim
