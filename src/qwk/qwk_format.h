// QWK as a packet format: packets named .QWK, .QW2, .QW3 ... by the
// session's packet number, replies in ".rep".
#pragma once

#include "packet/packet_format.h"

namespace brim {

class QwkFormat final : public PacketFormat {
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
