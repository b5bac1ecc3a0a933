/*
 * BlueWaveFormat gives the generic packet code the Blue Wave names, prompts and log line. It
 * builds a packet by calling the Blue Wave writer steps in a fixed order and passes reply import
 * on to the reply reader.
 */
#include "bluewave/bluewave_format.h"

#include "bluewave/bluewave_reply.h"
#include "bluewave/bluewave_writer.h"
#include "util/strings.h"

namespace brim {
namespace {

constexpr const char* kWeekdayCodes[7] = {"su", "mo", "tu", "we", "th", "fr", "sa"};

}  // namespace

std::string BlueWaveFormat::PacketExtension(uint16_t sequence, uint8_t weekday) const {
  // The weekday wraps modulo 7. Weekday 1 with sequence 2 gives ".mo2", and weekday 8 also gives
  // "mo".
  return std::string(".") + kWeekdayCodes[weekday % 7] + util::IntToStr(sequence);
}

std::string_view BlueWaveFormat::ReplyExtension() const { return bw::kReplyExtension; }

std::string_view BlueWaveFormat::ListFile() const { return bw::kListFile; }

std::string_view BlueWaveFormat::DownloadQuestion() const {
  return "Do you want to download these messages in BlueWave format ? ";
}

std::string_view BlueWaveFormat::DownloadLogLine() const { return "BlueWave Download"; }

// Message text space is reserved before the files are made, the control files are written before
// packing, and closing comes last. The moved list is handed on in every case, but the packet
// counts as good only when its control files were written.
BuiltPacket BlueWaveFormat::Build(BuildContext& ctx) const {
  BlueWavePacket packet;
  ReserveMessageText(ctx.caller.term.trace, packet.text);
  CreateBlueWaveFiles(ctx, packet);
  WriteBlueWaveControl(ctx, packet);
  PackBlueWave(ctx, packet, ctx.allAreas, ctx.chosenArea);
  CloseBlueWaveFiles(ctx.caller.term.files, packet);
  return {std::move(packet.walk.moved), !packet.controlFailed};
}

void BlueWaveFormat::ImportReply(ImportContext& ctx, ReplyRandom& random) const {
  ImportBlueWaveReply(ctx, random);
}

}  // namespace brim
