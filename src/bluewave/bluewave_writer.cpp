#include "bluewave/bluewave_writer.h"

#include <algorithm>
#include <optional>
#include <span>

#include "bbs/access_check.h"
#include "bbs/area_menus.h"
#include "bbs/open_area.h"
#include "bluewave/bluewave_records.h"
#include "door/caller_io.h"
#include "msgbase/attached_file.h"
#include "msgbase/message_base.h"
#include "transfer/archiving.h"
#include "util/bytes.h"
#include "util/strings.h"

namespace brim {

namespace {

constexpr uint32_t kLimitPauseMs = 2000;
constexpr uint8_t kLineFeed = 0x0A, kSoftReturn = 0x8D;

// The files keep their sharing mode, but take the access the sysop gave.
bool CreatePacketFile(StoreEnv& files, SharedFile& file, const std::string& name,
                      platform::OpenMode writeMode) {
  return CreateOwnFile(files, file, name).ok() && OpenShared(files, file, 1, writeMode).ok();
}

// Writes at `position`; on failure cuts the file back there, so that no
// half record is left behind.
bool WriteAt(StoreEnv& files, SharedFile& file, uint32_t position, std::span<const uint8_t> bytes) {
  if (SeekTo(files, file, position).ok() && WriteShared(files, file, bytes).ok()) return true;
  files.fs.Truncate(file.handle, position);
  return false;
}

constexpr size_t kPendingLimit = 64 * 1024;

void Fail(DebugTrace& trace, BlueWavePacket& packet, std::string_view what) {
  DebugLine(trace, std::string("could not write ") + std::string(what));
  packet.writeFailed = true;
}

// The text as the reader shows it: lines end in a single CR; line feeds
// and soft returns carry nothing.
void ReadBlueWaveText(MessageBase& base, std::string& text) {
  text.clear();
  base.RewindText();
  while (text.size() < bw::kTextMax && !base.TextEnded()) {
    const size_t from = text.size();
    base.TakeText(text, bw::kTextMax - from);
    text.erase(std::remove_if(text.begin() + static_cast<std::ptrdiff_t>(from), text.end(),
                              [](char c) {
                                const auto b = static_cast<uint8_t>(c);
                                return b == kLineFeed || b == kSoftReturn;
                              }),
               text.end());
  }
}

// Texts and headers at the ends of ".dat" and ".fti", or, when either
// write fails, neither; then the name of the file that failed.
std::optional<std::string_view> WriteMessages(StoreEnv& files, BlueWavePacket& packet,
                                              uint32_t& datEnd, uint32_t& ftiEnd,
                                              std::span<const uint8_t> dat,
                                              std::span<const uint8_t> fti) {
  if (!WriteAt(files, packet.dat, datEnd, dat)) return "datafile";
  if (!WriteAt(files, packet.fti, ftiEnd, fti)) {
    files.fs.Truncate(packet.dat.handle, datEnd);
    return "headerfile";
  }
  datEnd += static_cast<uint32_t>(dat.size());
  ftiEnd += static_cast<uint32_t>(fti.size());
  return std::nullopt;
}

// After a failed write of the pending messages: each on its own, until one
// does not fit. Those that did not fit are taken back.
void WriteOneByOne(Terminal& term, BlueWavePacket& packet, uint32_t datEnd, uint32_t ftiEnd) {
  const auto dat = util::AsBytes(packet.pendingDat), fti = util::AsBytes(packet.pendingFti);
  size_t datAt = 0, ftiAt = 0;
  std::optional<std::string_view> failed;
  bool anyMessage = false;
  int32_t lastWritten = packet.lastPackedBefore;
  for (const BlueWavePacket::PendingMessage& m : packet.pendingMessages) {
    if (!failed)
      failed = WriteMessages(term.files, packet, datEnd, ftiEnd, dat.subspan(datAt, m.datBytes),
                             fti.subspan(ftiAt, bw::kFtiSize));
    datAt += m.datBytes;
    ftiAt += bw::kFtiSize;
    if (!failed) {
      anyMessage = true;
      lastWritten = m.number;
      continue;
    }
    --packet.areaTotal;
    if (m.toCaller) --packet.areaPersonal;
  }
  packet.datPosition = datEnd;
  packet.ftiPosition = ftiEnd;
  if (!failed) return;
  packet.walk.areaPacked = packet.areaPackedBefore || anyMessage;
  packet.walk.lastPacked = lastWritten;
  Fail(term.trace, packet, *failed);
}

// Puts the pending texts and headers on disk; false when not all of them
// got there.
bool FlushPending(Terminal& term, BlueWavePacket& packet) {
  if (!packet.pendingMessages.empty()) {
    uint32_t datEnd = packet.datPosition - static_cast<uint32_t>(packet.pendingDat.size());
    uint32_t ftiEnd = packet.ftiPosition - static_cast<uint32_t>(packet.pendingFti.size());
    const auto failed = WriteMessages(term.files, packet, datEnd, ftiEnd,
                                      util::AsBytes(packet.pendingDat),
                                      util::AsBytes(packet.pendingFti));
    if (failed) WriteOneByOne(term, packet, datEnd, ftiEnd);
  }
  packet.pendingDat.clear();
  packet.pendingFti.clear();
  packet.pendingMessages.clear();
  packet.areaPackedBefore = packet.walk.areaPacked;
  packet.lastPackedBefore = packet.walk.lastPacked;
  return !packet.writeFailed;
}

FtiRecord HeaderOf(MessageBase& base) {
  FtiRecord r;
  r.from = base.FromName();
  r.to = util::ProperCase(util::UpperCase(base.ToName()));
  r.subject = base.Subject();
  r.date = base.DateText() + " " + base.TimeText();
  // The 16-bit fields keep the low 16 bits, as the reply links do, so that
  // the reader's threads still match.
  r.number = static_cast<uint16_t>(base.MessageNumber());
  r.replyTo = static_cast<uint16_t>(base.ReplyTo());
  r.nextReply = static_cast<uint16_t>(base.NextReply());
  NetAddress orig;
  base.OrigAddress(orig);
  r.zone = orig.zone;
  r.net = orig.net;
  r.node = orig.node;
  if (base.TestLocal()) r.flags |= bw::msgflag::kLocal;
  return r;
}

void PackAndAdvance(BuildContext& ctx, BlueWavePacket& packet, int area) {
  PackBlueWaveArea(ctx, packet, area);
  AdvanceLastRead(ctx.caller, ctx.config.setlastread, packet.walk);
}

bool WriteMixRecord(StoreEnv& files, BlueWavePacket& packet, const MixRecord& mix) {
  if (!WriteAt(files, packet.mix, packet.mixPosition, EncodeMix(mix))) return false;
  packet.mixPosition += static_cast<uint32_t>(bw::kMixSize);
  packet.mixRecords.push_back(mix);
  return true;
}

bool HasMixRecord(const BlueWavePacket& packet, int area) {
  return std::any_of(packet.mixRecords.begin(), packet.mixRecords.end(),
                     [area](const MixRecord& r) { return r.area == area; });
}

// Readers look for each record's area in the ".inf" list from where the
// record before it was found, so records out of area order are lost: the
// file is written again in area order once every record is known.
void SortMixFile(Terminal& term, BlueWavePacket& packet) {
  std::vector<MixRecord> sorted = packet.mixRecords;
  std::stable_sort(sorted.begin(), sorted.end(),
                   [](const MixRecord& a, const MixRecord& b) { return a.area < b.area; });
  if (sorted == packet.mixRecords) return;
  std::string bytes;
  for (const MixRecord& r : sorted) {
    const MixBytes b = EncodeMix(r);
    bytes.append(b.begin(), b.end());
  }
  if (!WriteAt(term.files, packet.mix, 0, util::AsBytes(bytes)))
    return Fail(term.trace, packet, "mixfile");
  packet.mixRecords = std::move(sorted);
}

void AddSelectedWithoutMail(CallerAreas& c, BlueWavePacket& packet) {
  for (const int16_t n : c.user.areas) {
    if (packet.writeFailed) break;
    if (n == 0 || HasMixRecord(packet, n) || !MayUseArea(c, n)) continue;
    if (!WriteMixRecord(c.term.files, packet, MixRecord{n, 0, 0, packet.ftiPosition}))
      Fail(c.term.trace, packet, "mixfile");
  }
  CloseAndDispose(c.open.currentBase);
  if (!packet.writeFailed) SortMixFile(c.term, packet);
}

}  // namespace

std::string BlueWaveFileName(std::string_view rootName, std::string_view extension) {
  return std::string(rootName) + std::string(extension);
}

void CreateBlueWaveFiles(BuildContext& ctx, BlueWavePacket& packet) {
  Terminal& term = ctx.caller.term;
  DebugLine(term.trace, "Creating dat,mix and inf files");
  packet.walk = PacketWalk{};
  packet.walk.maxMessages = ctx.maxMessages;
  packet.writeFailed = false;
  packet.mixRecords.clear();
  const struct {
    SharedFile& file;
    const char* extension;
    const char* failure;
  } files[] = {{packet.dat, ".dat", "could not create datafile"},
               {packet.mix, ".mix", "could not make mixfile"},
               {packet.fti, ".fti", "could not make headerfile"},
               {packet.inf, ".inf", "could not make inffile"}};
  for (const auto& f : files)
    if (!CreatePacketFile(term.files, f.file, BlueWaveFileName(ctx.params.rootName, f.extension),
                          WriteModeOf(ctx.config)))
      DebugLine(term.trace, f.failure);
  packet.datPosition = 0;
  packet.ftiPosition = 0;
  packet.mixPosition = 0;
}

void PackBlueWave(BuildContext& ctx, BlueWavePacket& packet, bool allAreas, int area) {
  CallerAreas& c = ctx.caller;
  packet.walk.examined = 0;
  if (allAreas) {
    ForEachMarkedArea(c.user, ctx.newMail, packet.walk, [&](int a) {
      DebugLine(c.term.trace, "opening base " + util::IntToStr(a));
      if (OpenArea(c.term.files, c.term.trace, c.areas, a, c.open)) PackAndAdvance(ctx, packet, a);
    });
  } else if (MayUseArea(c, area)) {
    PackAndAdvance(ctx, packet, area);
    CloseAndDispose(c.open.currentBase);
  }
  AddSelectedWithoutMail(c, packet);
}

void PackBlueWaveArea(BuildContext& ctx, BlueWavePacket& packet, int area) {
  Terminal& term = ctx.caller.term;
  const std::string number = util::IntToStr(area);
  DebugLine(term.trace, "Packing #" + number + " area");
  if (LimitReached(packet.walk)) return;
  const uint32_t firstHeader = packet.ftiPosition;
  packet.areaTotal = 0;
  packet.areaPersonal = 0;
  packet.areaPackedBefore = false;
  packet.lastPackedBefore = 0;
  const WalkEnd end = WalkArea(ctx.caller, packet.walk, area, [&](const WalkedMessage& m) {
    return WriteBlueWaveMessage(ctx, packet, m);
  });
  FlushPending(term, packet);
  if (end == WalkEnd::Limit) {
    NewLine(term);
    NewLine(term);
    PrintLine(term, "Maximum Package Size Reached");
    Idle(term, kLimitPauseMs);
  }
  DebugLine(term.trace, "Creating MIX file for area # " + number);
  if (packet.writeFailed && packet.areaTotal == 0) return;
  const MixRecord mix{area, packet.areaTotal, packet.areaPersonal, firstHeader};
  if (!WriteMixRecord(term.files, packet, mix)) {
    // The reader cannot find this area's messages: they stay unread here.
    Fail(term.trace, packet, "mixfile");
    packet.walk.areaPacked = false;
  }
}

bool WriteBlueWaveMessage(BuildContext& ctx, BlueWavePacket& packet,
                          const WalkedMessage& message) {
  if (packet.writeFailed) return false;
  StoreEnv& files = ctx.caller.term.files;
  MessageBase& base = *ctx.caller.open.currentBase;
  FtiRecord header = HeaderOf(base);
  std::string attached;
  if (message.personal) {
    header.flags |= bw::msgflag::kPersonal;
    if (base.TestFileAttached()) {
      header.flags |= bw::msgflag::kFileAttached;
      attached = PackedAttachment(files, ctx.params.attachPath, base.Subject());
    }
  }
  ReadBlueWaveText(base, packet.text);

  // The text goes after one blank, as readers expect.
  header.datOffset = packet.datPosition;
  header.length = static_cast<uint32_t>(packet.text.size());
  const FtiBytes fti = EncodeFti(header);
  packet.pendingDat.push_back(' ');
  packet.pendingDat += packet.text;
  packet.pendingFti.append(fti.begin(), fti.end());
  packet.pendingMessages.push_back(
      {static_cast<uint32_t>(packet.text.size() + 1), message.number, message.toCaller});
  packet.datPosition += static_cast<uint32_t>(packet.text.size() + 1);
  packet.ftiPosition += static_cast<uint32_t>(bw::kFtiSize);
  ++packet.areaTotal;
  // The reader's personal list: all mail to the caller, private or not.
  if (message.toCaller) ++packet.areaPersonal;

  // Only a file that goes into the packet counts as received.
  if (!attached.empty() || packet.pendingDat.size() >= kPendingLimit) {
    if (!FlushPending(ctx.caller.term, packet)) return false;
    // The walk notes this message once it is told; it is on disk already.
    packet.areaPackedBefore = true;
    packet.lastPackedBefore = message.number;
  }
  if (!attached.empty()) {
    AppendListLine(files, bw::kListFile, attached);
    base.MarkReceived(true);
    base.RewriteHeader();
  }
  return true;
}

void CloseBlueWaveFiles(StoreEnv& files, BlueWavePacket& packet) {
  CloseQuiet(files, packet.dat);
  CloseQuiet(files, packet.fti);
  CloseQuiet(files, packet.mix);
}

}  // namespace brim
