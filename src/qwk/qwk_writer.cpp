#include "qwk/qwk_writer.h"

#include <numeric>
#include <span>

#include "bbs/access_check.h"
#include "bbs/area_table.h"
#include "bbs/open_area.h"
#include "door/caller_io.h"
#include "door/logs.h"
#include "msgbase/attached_file.h"
#include "msgbase/message_base.h"
#include "qwk/qwk_records.h"
#include "qwk/qwke.h"
#include "transfer/archiving.h"
#include "util/bytes.h"

namespace brim {

namespace {

constexpr size_t kPendingLimit = 64 * 1024;

// Writes `bytes` at the end of what is on disk; a message half on disk would
// be read as one, so a failed write is cut off again.
bool WriteWhole(StoreEnv& files, QwkPacket& packet, std::span<const uint8_t> bytes) {
  if (!WriteShared(files, packet.messages, bytes).ok()) {
    files.fs.Truncate(packet.messages.handle, packet.writePosition);
    Ignore(SeekTo(files, packet.messages, packet.writePosition));
    return false;
  }
  packet.writePosition += static_cast<uint32_t>(bytes.size());
  return true;
}

// Puts the pending messages on disk. When the one large write fails, they
// go one by one, so that the packet ends with the last whole message that
// fits, as it did when every message was written on its own; the messages
// after it are taken back from the count and the walk.
void FlushMessages(StoreEnv& files, QwkPacket& packet) {
  const auto all = util::AsBytes(packet.pending);
  if (!all.empty() && !packet.writeFailed && !WriteWhole(files, packet, all)) {
    size_t at = all.size() - std::accumulate(packet.pendingMessages.begin(),
                                             packet.pendingMessages.end(), size_t{0},
                                             [](size_t n, const auto& m) { return n + m.bytes; });
    // Bytes before the first message (the banner) go first.
    bool written = at == 0 || WriteWhole(files, packet, all.first(at));
    bool anyMessage = false;
    int32_t lastWritten = packet.lastPackedBefore;
    for (const QwkPacket::PendingMessage& m : packet.pendingMessages) {
      written = written && WriteWhole(files, packet, all.subspan(at, m.bytes));
      at += m.bytes;
      if (!written) {
        --packet.packedCount;
        continue;
      }
      anyMessage = true;
      lastWritten = m.number;
    }
    if (!written) {
      packet.writeFailed = true;
      packet.walk.areaPacked = packet.areaPackedBefore || anyMessage;
      packet.walk.lastPacked = lastWritten;
    }
  }
  packet.pending.clear();
  packet.pendingMessages.clear();
  packet.areaPackedBefore = packet.walk.areaPacked;
  packet.lastPackedBefore = packet.walk.lastPacked;
}

bool WriteMessages(QwkPacket& packet, std::span<const uint8_t> bytes) {
  if (packet.writeFailed) return false;
  packet.pending.append(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  return true;
}

void PackAndAdvance(BuildContext& ctx, QwkPacket& packet, int area) {
  PackArea(ctx, packet, area);
  FlushMessages(ctx.caller.term.files, packet);
  AdvanceLastRead(ctx.caller, ctx.config.setlastread, packet.walk);
  packet.areaPackedBefore = packet.walk.areaPacked;
  packet.lastPackedBefore = packet.walk.lastPacked;
}

}  // namespace

void qwkinit(Terminal& term, QwkPacket& packet) {
  DebugLine(term.trace, "in qwkinit");
  packet.walk = PacketWalk{};
  packet.packedCount = 0;
  packet.writeFailed = !CreateOwnFile(term.files, packet.messages, qwk::kMessagesFile).ok();
  packet.writePosition = 0;
  WriteMessages(packet, QwkBannerBlock());
}

void PackNewMessages(BuildContext& ctx, QwkPacket& packet, bool allAreas, int area) {
  CallerAreas& c = ctx.caller;
  DebugLine(c.term.trace, "in qwk donew");
  packet.walk.examined = 0;
  packet.walk.maxMessages = ctx.maxMessages;
  if (allAreas) {
    ForEachMarkedArea(c.user, ctx.newMail, packet.walk, [&](int a) {
      if (OpenArea(c.term.files, c.term.trace, c.areas, a, c.open)) PackAndAdvance(ctx, packet, a);
    });
  } else if (MayUseArea(c, area)) {
    PackAndAdvance(ctx, packet, area);
  }
  FlushMessages(c.term.files, packet);
  CloseQuiet(c.term.files, packet.messages);
}

void PackArea(BuildContext& ctx, QwkPacket& packet, int area) {
  Terminal& term = ctx.caller.term;
  const WalkEnd end = WalkArea(ctx.caller, packet.walk, area, [&](const WalkedMessage& m) {
    return PackMessage(ctx, packet, m, area);
  });
  if (end == WalkEnd::Limit) {
    NewLine(term);
    NewLine(term);
    Print(term, "Maximum Package Size Reached\n\r");
  }
}

bool PackMessage(BuildContext& ctx, QwkPacket& packet, const WalkedMessage& message, int area) {
  const CallerAreas& c = ctx.caller;
  MessageBase& base = *c.open.currentBase;
  // The walk took private mail only for a caller who may receive it.
  const bool forCaller = message.toCaller || message.isPrivate;
  if (!((AreaAllowsPrivate(c.areas, area, c.rules.sysop) && forCaller) ||
        AreaAllowsPublic(c.areas, area, c.rules.sysop)))
    return false;
  if (packet.writeFailed) return false;

  if (base.TestFileAttached()) {
    const std::string attached =
        PackedAttachment(c.term.files, ctx.params.attachPath, base.Subject());
    if (!attached.empty()) AppendListLine(c.term.files, qwk::kListFile, attached);
  }

  ReadQwkText(base, packet.text);
  // The reader takes whole values from these lines; the fields keep 25.
  std::string to = base.ToName(), from = base.FromName(), subject = base.Subject();
  packet.text.insert(0, LongFieldLines(from, to, subject, qwk::kNameWidth));
  if (packet.text.size() > qwk::kTextMax) packet.text.resize(qwk::kTextMax);
  QwkHeader h;
  h.isPrivate = message.isPrivate;
  h.number = message.number;
  h.date = base.DateText();
  h.time = base.TimeText();
  h.to = std::move(to);
  h.from = std::move(from);
  h.subject = std::move(subject);
  h.blocks = QwkBlockCount(packet.text.size());
  h.conference = static_cast<uint16_t>(area);

  // The header block, the text and the blanks that fill its last block.
  const QwkBlock header = EncodeQwkHeader(h);
  const size_t bytes = size_t{h.blocks} * qwk::kBlockSize;
  const size_t start = packet.pending.size();
  packet.pending.append(header.begin(), header.end());
  packet.pending += packet.text;
  packet.pending.resize(start + bytes, ' ');
  ++packet.packedCount;
  packet.pendingMessages.push_back({static_cast<uint32_t>(bytes), message.number});
  if (packet.pending.size() >= kPendingLimit) {
    FlushMessages(c.term.files, packet);
    if (packet.writeFailed) return false;
    // The walk notes this message once it is told; it is on disk already.
    packet.areaPackedBefore = true;
    packet.lastPackedBefore = message.number;
  }
  return true;
}

}  // namespace brim
