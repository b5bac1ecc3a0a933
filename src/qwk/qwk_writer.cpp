#include "qwk/qwk_writer.h"
#include "session/door_areas.h"

#include <span>

#include "bbs/access_check.h"
#include "bbs/area_table.h"
#include "door/caller_io.h"
#include "door/logs.h"
#include "msgbase/attached_file.h"
#include "msgbase/message_base.h"
#include "bbs/open_area.h"
#include "qwk/qwk_records.h"
#include "qwk/qwke.h"
#include "session/door_context.h"
#include "transfer/archiving.h"
#include "util/bytes.h"

namespace brim {

namespace {

bool WriteMessages(Door& door, QwkPacket& packet, std::span<const uint8_t> bytes) {
  if (packet.writeFailed) return false;
  if (!WriteShared(door.store, packet.messages, bytes).ok()) {
    // A message half on disk would be read as one; the packet ends with the
    // last whole message instead.
    door.os.fs.Truncate(packet.messages.handle, packet.writePosition);
    packet.writeFailed = true;
    return false;
  }
  packet.writePosition += static_cast<uint32_t>(bytes.size());
  return true;
}

void PackAndAdvance(Door& door, QwkPacket& packet, int area) {
  PackArea(door, packet, area);
  AdvanceLastRead(door, packet.walk);
}

}  // namespace

void qwkinit(Door& door, QwkPacket& packet) {
  DebugLine(door, "in qwkinit");
  packet.walk = PacketWalk{};
  packet.packedCount = 0;
  packet.writeFailed = !CreateOwnFile(door.store, packet.messages, qwk::kMessagesFile).ok();
  packet.writePosition = 0;
  WriteMessages(door, packet, QwkBannerBlock());
}

void PackNewMessages(Door& door, QwkPacket& packet, bool allAreas, int area) {
  DebugLine(door, "in qwk donew");
  packet.walk.examined = 0;
  if (allAreas) {
    ForEachMarkedArea(door, packet.walk, [&](int a) {
      if (OpenArea(door.store, door.debug, door.areas, a, door.open)) PackAndAdvance(door, packet, a);
    });
  } else if (CallerMayUseArea(door, area)) {
    PackAndAdvance(door, packet, area);
  }
  CloseQuiet(door.store, packet.messages);
}

void PackArea(Door& door, QwkPacket& packet, int area) {
  const WalkEnd end = WalkArea(door, packet.walk, area, [&](const WalkedMessage& m) {
    return PackMessage(door, packet, m, area);
  });
  if (end == WalkEnd::Limit) {
    NewLine(door);
    NewLine(door);
    Print(door, "Maximum Package Size Reached\n\r");
  }
}

bool PackMessage(Door& door, QwkPacket& packet, const WalkedMessage& message, int area) {
  MessageBase& base = *door.open.currentBase;
  // The walk took private mail only for a caller who may receive it.
  const bool forCaller = message.toCaller || message.isPrivate;
  if (!((AreaAllowsPrivate(door, area, CallerIsSysop(door)) && forCaller) || AreaAllowsPublic(door, area, CallerIsSysop(door)))) return false;
  if (packet.writeFailed) return false;

  if (base.TestFileAttached()) {
    const std::string attached = PackedAttachment(door.store, door.params.attachPath, base.Subject());
    if (!attached.empty()) AppendListLine(door.store, qwk::kListFile, attached);
  }

  ReadQwkText(base, packet.text);
  // The reader takes whole values from these lines; the fields keep 25.
  const std::string to = base.ToName(), from = base.FromName(), subject = base.Subject();
  packet.text.insert(0, LongFieldLines(from, to, subject, qwk::kNameWidth));
  if (packet.text.size() > qwk::kTextMax) packet.text.resize(qwk::kTextMax);
  QwkHeader h;
  h.isPrivate = message.isPrivate;
  h.number = message.number;
  h.date = base.DateText();
  h.time = base.TimeText();
  h.to = to;
  h.from = from;
  h.subject = subject;
  h.blocks = QwkBlockCount(packet.text.size());
  h.conference = static_cast<uint16_t>(area);

  const QwkBlock header = EncodeQwkHeader(h);
  packet.blocks.assign(header.begin(), header.end());
  packet.blocks += packet.text;
  packet.blocks.resize(size_t{h.blocks} * qwk::kBlockSize, ' ');
  if (!WriteMessages(door, packet, util::AsBytes(packet.blocks))) return false;
  ++packet.packedCount;
  return true;
}

}  // namespace brim
