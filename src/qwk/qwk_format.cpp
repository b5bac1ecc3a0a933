/*
 * Supplies the QWK names, prompts and build and import steps to the generic packet code. Build
 * runs in a fixed order: the text buffer is reserved, the packet is initialised, qwklist is
 * written, new messages are packed, and then the control files are written, so control.dat can
 * carry the count that packing produced.
 */
#include "qwk/qwk_format.h"

#include "door/debug_trace.h"
#include "qwk/qwk_reply.h"
#include "qwk/qwk_writer.h"
#include "util/strings.h"

namespace brim {

std::string QwkFormat::PacketExtension(uint16_t sequence, uint8_t) const {
  // Sequence 1 gives ".QWK" and later ones ".QW" plus the number, so 2 gives ".QW2" and 12 gives
  // ".QW12". The weekday plays no part.
  return sequence == 1 ? ".QWK" : ".QW" + util::IntToStr(sequence);
}

std::string_view QwkFormat::ReplyExtension() const { return qwk::kReplyExtension; }

std::string_view QwkFormat::ListFile() const { return qwk::kListFile; }

std::string_view QwkFormat::DownloadQuestion() const {
  return "Do you want to download these messages in QWK format ? ";
}

std::string_view QwkFormat::DownloadLogLine() const { return "QWK Download"; }

BuiltPacket QwkFormat::Build(BuildContext& ctx) const {
  DebugTrace& trace = ctx.caller.term.trace;
  QwkPacket packet;
  ReserveMessageText(trace, packet.text);
  qwkinit(ctx.caller.term, packet);
  DebugLine(trace, "about to doqwklist");
  doqwklist(ctx, packet);
  PackNewMessages(ctx, packet, ctx.allAreas, ctx.chosenArea);
  DebugLine(trace, "about to do controlfile");
  WriteControlFiles(ctx, packet);
  // The packet counts as built only when no control file failed.
  return {std::move(packet.walk.moved), !packet.controlFailed};
}

void QwkFormat::ImportReply(ImportContext& ctx, ReplyRandom& random) const {
  ImportQwkReply(ctx, random);
}

}  // namespace brim
