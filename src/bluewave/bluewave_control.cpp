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
#include "transfer/archiving.h"
#include "util/bytes.h"

namespace brim {

namespace {

// The reader finds a bulletin in the packet under the name the archive
// keeps: the file's own name on disk, without its directory.
std::string ReaderFileName(platform::FileSystem& fs, bool wanted, const std::string& configured) {
  // A bulletin the caller did not ask for, or a key left unset, leaves the slot empty, and the
  // header reads that as no file.
  if (!wanted || configured.empty()) return {};
  // The split is made on '/' in the host path. "/bbs/text/welcome.asc" gives "welcome.asc", and a
  // name with no '/' is kept whole.
  const std::string host = fs.HostPath(configured);
  const size_t slash = host.find_last_of('/');
  return slash == std::string::npos ? host : host.substr(slash + 1);
}

// Each configuration switch that is set adds its own netmail bit. Crash and hold together give
// 0x0002 | 0x0200 = 0x0202.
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

InfHeader BuildInfHeader(const BuildContext& ctx) {
  const DoorConfig& c = ctx.config;
  const UserSettings& u = ctx.caller.user;
  const SystemParams& params = ctx.params;
  platform::FileSystem& fs = ctx.caller.term.files.fs;
  InfHeader h;
  // The first four slots follow the caller's include switches in the order welcome, latest,
  // logoff, new files. The fifth slot is always left empty.
  h.readerFiles = {ReaderFileName(fs, u.includeWelcome, c.Welcome),
                   ReaderFileName(fs, u.includeLatest, c.Latest),
                   ReaderFileName(fs, u.includeLogoff, c.Logoff),
                   ReaderFileName(fs, u.includeNewFiles, c.Files), ""};
  h.loginName = LastUserName(ctx.caller.lastUser);
  h.aliasName = LastUserAlias(ctx.caller.lastUser);
  h.zone = static_cast<uint16_t>(c.MainZone);
  h.net = static_cast<uint16_t>(c.mainnet);
  h.node = static_cast<uint16_t>(c.mainnode);
  h.sysop = params.sysopName;
  if (c.noconfig) h.controlFlags |= bw::infflag::kNoConfig;
  // A bluefreqs of 0 turns file requests off. The one-byte field keeps only the low byte, so 300 &
  // 0xFF is written as 44.
  if (c.bluefreqs == 0) h.controlFlags |= bw::infflag::kNoFreq;
  h.systemName = params.systemName;
  h.maxFreqs = static_cast<uint8_t>(c.bluefreqs & 0xFF);
  h.netmailFlags = NetmailFlags(c);
  h.packetId = params.rootName;
  return h;
}

InfArea BuildInfArea(const BuildContext& ctx, int n) {
  using namespace bw::areaflag;
  const AreaTable& areas = ctx.caller.areas;
  const bool sysop = ctx.caller.rules.sysop;
  InfArea a;
  a.number = n;
  a.tag = AreaTag(areas, n);
  a.description = AreaDescription(areas, n);
  // The reader shows which areas the caller has selected.
  a.flags = kPost;
  if (AreaSelected(ctx.caller.user, n)) a.flags |= kScanned;
  if (AreaUsesAliases(areas, n, sysop)) a.flags |= kAlias;
  if (AreaAllowsAnyName(areas, n, sysop)) a.flags |= kAnyName;
  if (!AreaAllowsPrivate(areas, n, sysop)) a.flags |= kNoPrivate;
  if (AreaAttribute2000(areas, n, sysop)) a.flags |= kAttribute2000;
  if (AreaIsEchomail(areas, n)) a.flags |= kEchomail;
  if (AreaIsNetmail(areas, n)) a.flags |= kNetmail;
  // An unset key names no area.
  const std::string& uucp = ctx.config.UUCPBASE;
  // Only a netmail area whose tag equals UUCPBASE is typed Internet. Every other area keeps the
  // Fido default.
  if (AreaIsNetmail(areas, n) && !uucp.empty() && a.tag == uucp)
    a.networkType = bw::kNetworkInternet;
  return a;
}

bool WriteBlueList(StoreEnv& files, std::string_view rootName, const DoorConfig& config,
                   const UserSettings& user) {
  // bluelist first names the four packet files built from the root name, then the path of each
  // chosen bulletin, one per LF-ended line.
  std::string all;
  for (const char* ext : {".inf", ".fti", ".mix", ".dat"})
    all += BlueWaveFileName(rootName, ext) + "\n";
  for (const std::string& path : ChosenBulletins(files, config, BulletinsOf(user)))
    all += path + "\n";
  SharedFile file;
  Error err = CreateOwnFile(files, file, bw::kListFile);
  if (err.ok()) err = WriteShared(files, file, util::AsBytes(all));
  // The close result is checked, so a failing close also fails the list. CloseQuiet runs on every
  // path, including after an earlier error.
  if (err.ok()) err = Error::File(files.fs.Close(file.handle));
  CloseQuiet(files, file);
  return err.ok();
}

// Each call writes at the .inf file's current position. The header must therefore go first, with
// the area records after it in table order.
bool WriteInf(Terminal& term, BlueWavePacket& packet, std::span<const uint8_t> bytes) {
  if (WriteShared(term.files, packet.inf, bytes).ok()) return true;
  DebugLine(term.trace, "could not write inffile");
  return false;
}

}  // namespace

void WriteBlueWaveControl(BuildContext& ctx, BlueWavePacket& packet) {
  Terminal& term = ctx.caller.term;
  const AreaTable& areas = ctx.caller.areas;
  // A failed bluelist only marks the control as failed; the .inf file is still written.
  if (!WriteBlueList(term.files, ctx.params.rootName, ctx.config, ctx.caller.user))
    packet.controlFailed = true;
  DebugLine(term.trace, "Doing INF file for all areas");
  bool written = WriteInf(term, packet, EncodeInfHeader(BuildInfHeader(ctx)));
  // Area records are numbered from 1. Division entries get no record, and the loop stops at the
  // first failed write, so later areas are left out.
  for (int n = 1; written && n <= AreaCount(areas); ++n) {
    if (AreaIsDivision(areas, n)) continue;
    written = WriteInf(term, packet, EncodeInfArea(BuildInfArea(ctx, n)));
  }
  // Without its control file no reader opens the packet: nothing may count
  // as delivered then.
  if (!written) packet.writeFailed = packet.controlFailed = true;
  // The .inf close result is checked on its own, because a close that fails also leaves the packet
  // without a usable control file.
  if (!Error::File(term.files.fs.Close(packet.inf.handle)).ok()) packet.controlFailed = true;
  CloseQuiet(term.files, packet.inf);
}

}  // namespace brim
