#include "bluewave/bluewave_writer.h"

#include <span>

#include "bbs/access_check.h"
#include "bluewave/bluewave_records.h"
#include "door/caller_io.h"
#include "msgbase/attached_file.h"
#include "msgbase/message_base.h"
#include "msgbase/open_area.h"
#include "session/door_context.h"
#include "transfer/archiving.h"
#include "util/bytes.h"
#include "util/strings.h"

namespace brim {

namespace {

constexpr char kSpinner[] = {'/', '-', '\\', '_'};
constexpr uint32_t kLimitPauseMs = 2000;
constexpr uint8_t kLineFeed = 0x0A, kSoftReturn = 0x8D;

// The files keep their sharing mode, but take the access the sysop gave.
bool CreatePacketFile(Door& door, SharedFile& file, const std::string& name) {
  return CreateOwnFile(door, file, name) &&
         OpenShared(door, file, 1, static_cast<platform::OpenMode>(door.config.WriteMode));
}

// Writes at `position`; on failure cuts the file back there, so that no
// half record is left behind.
bool WriteAt(Door& door, SharedFile& file, uint32_t position, std::span<const uint8_t> bytes) {
  if (SeekTo(door, file, position) && WriteShared(door, file, bytes)) return true;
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

void AdvanceSpinner(Door& door, BlueWavePacket& packet) {
  const char c = kSpinner[packet.progress];
  packet.progress = (packet.progress + 1) % static_cast<int>(sizeof kSpinner);
  Print(door, std::string{'\b', c});
}

void PackAndAdvance(Door& door, BlueWavePacket& packet, int area) {
  PackBlueWaveArea(door, packet, area);
  AdvanceLastRead(door, packet.walk);
}

}  // namespace

std::string BlueWaveFileName(const Door& door, std::string_view extension) {
  return door.params.rootName + std::string(extension);
}

void CreateBlueWaveFiles(Door& door, BlueWavePacket& packet) {
  DebugLine(door, "Creating dat,mix and inf files");
  door.files.openMode = static_cast<uint16_t>(door.config.WriteMode);
  packet.walk = PacketWalk{};
  packet.writeFailed = false;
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
      if (OpenArea(door, a)) PackAndAdvance(door, packet, a);
    });
  } else if (CheckAreaAccess(door, door.user.level, area) && OpenArea(door, area)) {
    PackAndAdvance(door, packet, area);
    CloseAndDispose(door.open.currentBase);
  }
}

void PackBlueWaveArea(Door& door, BlueWavePacket& packet, int area) {
  const std::string number = util::IntToStr(area);
  DebugLine(door, "Packing #" + number + " area");
  if (LimitReached(door, packet.walk)) return;
  const uint32_t firstHeader = packet.ftiPosition;
  packet.areaTotal = 0;
  packet.areaPersonal = 0;
  packet.progress = 0;
  const WalkEnd end = WalkArea(door, packet.walk, area, [&](const WalkedMessage& m) {
    if (!WriteBlueWaveMessage(door, packet, m)) return false;
    ++packet.areaTotal;
    // The reader's personal list: all mail to the caller, private or not.
    if (m.toCaller) ++packet.areaPersonal;
    AdvanceSpinner(door, packet);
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
  if (WriteAt(door, packet.mix, packet.mixPosition, EncodeMix(mix))) {
    packet.mixPosition += static_cast<uint32_t>(bw::kMixSize);
  } else {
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
      attached = PackedAttachment(door, base.Subject());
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
    AppendListLine(door, bw::kListFile, attached);
    base.MarkReceived(true);
    base.RewriteHeader();
  }
  return true;
}

void CloseBlueWaveFiles(Door& door, BlueWavePacket& packet) {
  CloseQuiet(door, packet.dat);
  CloseQuiet(door, packet.fti);
  CloseQuiet(door, packet.mix);
}

}  // namespace brim
