#include "qwk/qwk_format.h"

#include "qwk/qwk_reply.h"
#include "qwk/qwk_writer.h"
#include "door/debug_trace.h"
#include "session/door_context.h"
#include "util/strings.h"

namespace brim {

std::string QwkFormat::PacketExtension(uint16_t sequence, uint8_t) const {
  return sequence == 1 ? ".QWK" : ".QW" + util::IntToStr(sequence);
}

std::string_view QwkFormat::ReplyExtension() const { return qwk::kReplyExtension; }

std::string_view QwkFormat::ListFile() const { return qwk::kListFile; }

std::string_view QwkFormat::DownloadQuestion() const {
  return "Do you want to download these messages in QWK format ? ";
}

std::string_view QwkFormat::DownloadLogLine() const { return "QWK Download"; }

BuiltPacket QwkFormat::Build(Door& door) const {
  QwkPacket packet;
  ReserveMessageText(door, packet.text);
  qwkinit(door, packet);
  DebugLine(door, "about to doqwklist");
  doqwklist(door, packet);
  PackNewMessages(door, packet, door.download.allAreas, door.download.chosenArea);
  DebugLine(door, "about to do controlfile");
  WriteControlFiles(door, packet);
  return {std::move(packet.walk.moved), !packet.controlFailed};
}

void QwkFormat::ImportReply(Door& door, ReplyRandom& random) const {
  ImportQwkReply(door, random);
}

}  // namespace brim
