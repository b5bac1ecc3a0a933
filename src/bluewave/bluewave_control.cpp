// The Blue Wave packet's control files: "bluelist", read only by the local
// archiver (LF line ends, host paths), and the ".inf" file with the BBS's
// description and every message area of the table.
#include <span>
#include <string>
#include <vector>

#include "bbs/area_menus.h"
#include "bbs/area_table.h"
#include "bbs/last_user.h"
#include "bluewave/bluewave_records.h"
#include "bluewave/bluewave_writer.h"
#include "msgbase/file_access.h"
#include "session/door_context.h"
#include "transfer/archiving.h"
#include "util/bytes.h"

namespace brim {

namespace {

// The reader finds a bulletin in the packet under the name the archive
// keeps: the file's own name on disk, without its directory.
std::string ReaderFileName(const Door& door, bool wanted, const std::string& configured) {
  if (!wanted || configured.empty()) return {};
  const std::string host = door.os.fs.HostPath(configured);
  const size_t slash = host.find_last_of('/');
  return slash == std::string::npos ? host : host.substr(slash + 1);
}

uint16_t NetmailFlags(const DoorConfig& c) {
  uint16_t f = 0;
  if (c.netcrash) f |= bw::netflag::kCrash;
  if (c.mailattach) f |= bw::netflag::kAttach;
  if (c.KillSent) f |= bw::netflag::kKillSent;
  if (c.hold) f |= bw::netflag::kHold;
  if (c.immediate) f |= bw::netflag::kImmediate;
  if (c.freq) f |= bw::netflag::kFreq;
  if (c.direct) f |= bw::netflag::kDirect;
  return f;
}

InfHeader BuildInfHeader(const Door& door) {
  const DoorConfig& c = door.config;
  const UserSettings& u = door.user;
  InfHeader h;
  h.readerFiles = {ReaderFileName(door, u.includeWelcome, c.Welcome),
                   ReaderFileName(door, u.includeLatest, c.Latest),
                   ReaderFileName(door, u.includeLogoff, c.Logoff),
                   ReaderFileName(door, u.includeNewFiles, c.Files), ""};
  h.loginName = LastUserName(door);
  h.aliasName = LastUserAlias(door);
  h.zone = static_cast<uint16_t>(c.MainZone);
  h.net = static_cast<uint16_t>(c.mainnet);
  h.node = static_cast<uint16_t>(c.mainnode);
  h.sysop = door.params.sysopName;
  if (c.noconfig) h.controlFlags |= bw::infflag::kNoConfig;
  if (c.bluefreqs == 0) h.controlFlags |= bw::infflag::kNoFreq;
  h.systemName = door.params.systemName;
  h.maxFreqs = static_cast<uint8_t>(c.bluefreqs & 0xFF);
  h.netmailFlags = NetmailFlags(c);
  h.packetId = door.params.rootName;
  return h;
}

InfArea BuildInfArea(const Door& door, int n) {
  using namespace bw::areaflag;
  InfArea a;
  a.number = n;
  a.tag = AreaTag(door, n);
  a.description = AreaDescription(door, n);
  // The reader shows which areas the caller has selected.
  a.flags = kPost;
  if (AreaSelected(door.user, n)) a.flags |= kScanned;
  if (AreaUsesAliases(door, n, CallerIsSysop(door))) a.flags |= kAlias;
  if (AreaAllowsAnyName(door, n, CallerIsSysop(door))) a.flags |= kAnyName;
  if (!AreaAllowsPrivate(door, n, CallerIsSysop(door))) a.flags |= kNoPrivate;
  if (AreaAttribute2000(door, n, CallerIsSysop(door))) a.flags |= kAttribute2000;
  if (AreaIsEchomail(door, n)) a.flags |= kEchomail;
  if (AreaIsNetmail(door, n)) a.flags |= kNetmail;
  // An unset key names no area.
  const std::string& uucp = door.config.UUCPBASE;
  if (AreaIsNetmail(door, n) && !uucp.empty() && a.tag == uucp)
    a.networkType = bw::kNetworkInternet;
  return a;
}

bool WriteBlueList(Door& door) {
  std::string all;
  for (const char* ext : {".inf", ".fti", ".mix", ".dat"}) all += BlueWaveFileName(door, ext) + "\n";
  const BulletinChoice wanted{door.user.includeWelcome, door.user.includeLatest,
                              door.user.includeLogoff, door.user.includeNewFiles};
  for (const std::string& path : ChosenBulletins(door, door.config, wanted)) all += path + "\n";
  SharedFile file;
  Error err = CreateOwnFile(door.store, file, bw::kListFile);
  if (err.ok()) err = WriteShared(door.store, file, util::AsBytes(all));
  if (err.ok()) err = Error::File(door.os.fs.Close(file.handle));
  CloseQuiet(door.store, file);
  return err.ok();
}

bool WriteInf(Door& door, BlueWavePacket& packet, std::span<const uint8_t> bytes) {
  if (WriteShared(door.store, packet.inf, bytes).ok()) return true;
  DebugLine(door, "could not write inffile");
  return false;
}

}  // namespace

void WriteBlueWaveControl(Door& door, BlueWavePacket& packet) {
  if (!WriteBlueList(door)) packet.controlFailed = true;
  DebugLine(door, "Doing INF file for all areas");
  bool written = WriteInf(door, packet, EncodeInfHeader(BuildInfHeader(door)));
  for (int n = 1; written && n <= AreaCount(door); ++n) {
    if (AreaIsDivision(door, n)) continue;
    written = WriteInf(door, packet, EncodeInfArea(BuildInfArea(door, n)));
  }
  // Without its control file no reader opens the packet: nothing may count
  // as delivered then.
  if (!written) packet.writeFailed = packet.controlFailed = true;
  if (!Error::File(door.os.fs.Close(packet.inf.handle)).ok()) packet.controlFailed = true;
  CloseQuiet(door.store, packet.inf);
}

}  // namespace brim
