#include "bluewave/bluewave_writer.h"
#include "session/door_areas.h"

#include <algorithm>
#include <span>

#include "bbs/access_check.h"
#include "bbs/area_menus.h"
#include "bluewave/bluewave_records.h"
#include "door/caller_io.h"
#include "msgbase/attached_file.h"
#include "msgbase/message_base.h"
#include "bbs/open_area.h"
#include "session/door_context.h"
#include "transfer/archiving.h"
#include "util/bytes.h"
#include "util/strings.h"

namespace brim {

namespace {

constexpr uint32_t kLimitPauseMs = 2000;
constexpr uint8_t kLineFeed = 0x0A, kSoftReturn = 0x8D;

// The files keep their sharing mode, but take the access the sysop gave.
bool CreatePacketFile(Door& door, SharedFile& file, const std::string& name) {
  return CreateOwnFile(door.store, file, name).ok() &&
         OpenShared(door.store, file, 1, static_cast<platform::OpenMode>(door.config.WriteMode)).ok();
}

// Writes at `position`; on failure cuts the file back there, so that no
// half record is left behind.
bool WriteAt(Door& door, SharedFile& file, uint32_t position, std::span<const uint8_t> bytes) {
  if (SeekTo(door.store, file, position).ok() && WriteShared(door.store, file, bytes).ok()) return true;
  door.os.fs.Truncate(file.handle, position);
  return false;
}

void Fail(Door& door, BlueWavePacket& packet, std::string_view what) {
  DebugLine(door, std::string("could not write ") + std::string(what));
  packet.writeFailed = true;
}

// The text as the reader shows it: lines end in a single CR; line feeds
// and soft returns carry nothing.
void ReadBlueWaveText(MessageBase& base, std::string& text) {
  text.clear();
  base.RewindText();
  while (text.size() < bw::kTextMax) {
    const uint8_t c = base.NextTextChar();
    if (base.TextEnded()) break;
    if (c == kLineFeed || c == kSoftReturn) continue;
    text.push_back(static_cast<char>(c));
  }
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

void PackAndAdvance(Door& door, BlueWavePacket& packet, int area) {
  PackBlueWaveArea(door, packet, area);
  AdvanceLastRead(door, packet.walk);
}

bool WriteMixRecord(Door& door, BlueWavePacket& packet, const MixRecord& mix) {
  if (!WriteAt(door, packet.mix, packet.mixPosition, EncodeMix(mix))) return false;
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
void SortMixFile(Door& door, BlueWavePacket& packet) {
  std::vector<MixRecord> sorted = packet.mixRecords;
  std::stable_sort(sorted.begin(), sorted.end(),
                   [](const MixRecord& a, const MixRecord& b) { return a.area < b.area; });
  if (sorted == packet.mixRecords) return;
  std::string bytes;
  for (const MixRecord& r : sorted) {
    const MixBytes b = EncodeMix(r);
    bytes.append(b.begin(), b.end());
  }
  if (!WriteAt(door, packet.mix, 0, util::AsBytes(bytes))) return Fail(door, packet, "mixfile");
  packet.mixRecords = std::move(sorted);
}

void AddSelectedWithoutMail(Door& door, BlueWavePacket& packet) {
  for (const int16_t n : door.user.areas) {
    if (packet.writeFailed) break;
    if (n == 0 || HasMixRecord(packet, n) || !CallerMayUseArea(door, n)) continue;
    if (!WriteMixRecord(door, packet, MixRecord{n, 0, 0, packet.ftiPosition}))
      Fail(door, packet, "mixfile");
  }
  CloseAndDispose(door.open.currentBase);
  if (!packet.writeFailed) SortMixFile(door, packet);
}

}  // namespace

std::string BlueWaveFileName(const Door& door, std::string_view extension) {
  return door.params.rootName + std::string(extension);
}

void CreateBlueWaveFiles(Door& door, BlueWavePacket& packet) {
  DebugLine(door, "Creating dat,mix and inf files");
  packet.walk = PacketWalk{};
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
    if (!CreatePacketFile(door, f.file, BlueWaveFileName(door, f.extension)))
      DebugLine(door, f.failure);
  packet.datPosition = 0;
  packet.ftiPosition = 0;
  packet.mixPosition = 0;
}

void PackBlueWave(Door& door, BlueWavePacket& packet, bool allAreas, int area) {
  packet.walk.examined = 0;
  if (allAreas) {
    ForEachMarkedArea(door, packet.walk, [&](int a) {
      DebugLine(door, "opening base " + util::IntToStr(a));
      if (OpenArea(door.store, door.debug, door.areas, a, door.open)) PackAndAdvance(door, packet, a);
    });
  } else if (CallerMayUseArea(door, area)) {
    PackAndAdvance(door, packet, area);
    CloseAndDispose(door.open.currentBase);
  }
  AddSelectedWithoutMail(door, packet);
}

void PackBlueWaveArea(Door& door, BlueWavePacket& packet, int area) {
  const std::string number = util::IntToStr(area);
  DebugLine(door, "Packing #" + number + " area");
  if (LimitReached(door, packet.walk)) return;
  const uint32_t firstHeader = packet.ftiPosition;
  packet.areaTotal = 0;
  packet.areaPersonal = 0;
  const WalkEnd end = WalkArea(door, packet.walk, area, [&](const WalkedMessage& m) {
    if (!WriteBlueWaveMessage(door, packet, m)) return false;
    ++packet.areaTotal;
    // The reader's personal list: all mail to the caller, private or not.
    if (m.toCaller) ++packet.areaPersonal;
    return true;
  });
  if (end == WalkEnd::Limit) {
    NewLine(door);
    NewLine(door);
    PrintLine(door, "Maximum Package Size Reached");
    Idle(door, kLimitPauseMs);
  }
  DebugLine(door, "Creating MIX file for area # " + number);
  if (packet.writeFailed && packet.areaTotal == 0) return;
  const MixRecord mix{area, packet.areaTotal, packet.areaPersonal, firstHeader};
  if (!WriteMixRecord(door, packet, mix)) {
    // The reader cannot find this area's messages: they stay unread here.
    Fail(door, packet, "mixfile");
    packet.walk.areaPacked = false;
  }
}

bool WriteBlueWaveMessage(Door& door, BlueWavePacket& packet, const WalkedMessage& message) {
  if (packet.writeFailed) return false;
  MessageBase& base = *door.open.currentBase;
  FtiRecord header = HeaderOf(base);
  std::string attached;
  if (message.personal) {
    header.flags |= bw::msgflag::kPersonal;
    if (base.TestFileAttached()) {
      header.flags |= bw::msgflag::kFileAttached;
      attached = PackedAttachment(door.store, door.params.attachPath, base.Subject());
    }
  }
  ReadBlueWaveText(base, packet.text);

  const uint32_t datStart = packet.datPosition;
  const std::string dat = ' ' + packet.text;
  if (!WriteAt(door, packet.dat, datStart, util::AsBytes(dat))) {
    Fail(door, packet, "datafile");
    return false;
  }
  header.datOffset = datStart;
  header.length = static_cast<uint32_t>(packet.text.size());
  if (!WriteAt(door, packet.fti, packet.ftiPosition, EncodeFti(header))) {
    door.os.fs.Truncate(packet.dat.handle, datStart);
    Fail(door, packet, "headerfile");
    return false;
  }
  packet.datPosition = datStart + static_cast<uint32_t>(dat.size());
  packet.ftiPosition += static_cast<uint32_t>(bw::kFtiSize);

  // Only a file that goes into the packet counts as received.
  if (!attached.empty()) {
    AppendListLine(door.store, bw::kListFile, attached);
    base.MarkReceived(true);
    base.RewriteHeader();
  }
  return true;
}

void CloseBlueWaveFiles(Door& door, BlueWavePacket& packet) {
  CloseQuiet(door.store, packet.dat);
  CloseQuiet(door.store, packet.fti);
  CloseQuiet(door.store, packet.mix);
}

}  // namespace brim
