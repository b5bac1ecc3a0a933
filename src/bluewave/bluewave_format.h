// Blue Wave as a packet format: packets named by the day of the week and
// the session's packet number (.mo1, .mo2 ...), replies in ".new".
#pragma once

#include "packet/packet_format.h"

namespace brim {

class BlueWaveFormat final : public PacketFormat {
 public:
  std::string PacketExtension(uint16_t sequence, uint8_t weekday) const override;
  std::string_view ReplyExtension() const override;
  std::string_view ListFile() const override;
  std::string_view DownloadQuestion() const override;
  std::string_view DownloadLogLine() const override;
  BuiltPacket Build(BuildContext& ctx) const override;
  void ImportReply(ImportContext& ctx, ReplyRandom& random) const override;
};

}  // namespace brim
