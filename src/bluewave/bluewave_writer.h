// The Blue Wave packet writer: builds the packet files rootName + ".inf",
// ".fti", ".mix" and ".dat" and the archiver's list "bluelist" in the
// current directory (the work directory) from the caller's new mail.
//
// BlueWaveFormat::Build (bluewave/bluewave_format.h) owns one
// BlueWavePacket per download and calls, in this order:
// CreateBlueWaveFiles, WriteBlueWaveControl, PackBlueWave,
// CloseBlueWaveFiles. The packet keeps the files and their write positions
// between the calls, and the walk's journal of moved lastread pointers,
// which the download command uses to put them back when the packet never
// reaches the caller. File failures go only to the debug trace; a message
// counts as packed (and can move a lastread pointer) only once its text and
// header are on disk and its area's index record follows, and nothing more
// is written after the first failed write. Texts and headers reach the disk
// 64 KB at a time, and always before an area's index record and before an
// attached file is listed.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "bluewave/bluewave_records.h"
#include "msgbase/file_access.h"
#include "packet/new_mail_walk.h"
#include "packet/packet_context.h"

namespace brim {

namespace bw {
inline constexpr char kListFile[] = "bluelist";
}  // namespace bw

struct BlueWavePacket {
  PacketWalk walk;
  SharedFile dat, mix, fti, inf;
  uint32_t datPosition = 0;  // where the next message text starts
  uint32_t ftiPosition = 0;  // where the next header record starts
  uint32_t mixPosition = 0;  // where the next area record starts
  // Texts and headers not yet on disk, which starts where they end:
  // datPosition - pendingDat.size() and ftiPosition - pendingFti.size().
  // Should writing them fail, they go one message at a time, so that the
  // packet ends with the last message that fits; the rest are taken back
  // from the area's counts and the walk.
  struct PendingMessage {
    uint32_t datBytes = 0;
    int32_t number = 0;
    bool toCaller = false;
  };
  std::string pendingDat, pendingFti;
  std::vector<PendingMessage> pendingMessages;
  bool areaPackedBefore = false;  // the walk's state before the pending messages
  int32_t lastPackedBefore = 0;
  bool writeFailed = false;
  // A control or list file could not be written whole: without them no
  // reader opens the packet, so it must not be sent.
  bool controlFailed = false;
  uint16_t areaTotal = 0;     // messages packed from the current area
  uint16_t areaPersonal = 0;  // those addressed to the caller
  std::string text;           // one message's text
  std::vector<MixRecord> mixRecords;  // as written to ".mix"
};

// The BBS's root name + extension (".dat", ".mix", ".fti", ".inf").
std::string BlueWaveFileName(std::string_view rootName, std::string_view extension);

// Creates the four packet files empty, in the configured WriteMode.
void CreateBlueWaveFiles(BuildContext& ctx, BlueWavePacket& packet);
// Writes "bluelist" anew, then the ".inf" file, and closes the ".inf" file.
void WriteBlueWaveControl(BuildContext& ctx, BlueWavePacket& packet);
// Packs the marked areas of the caller's selection (allAreas) or the one
// area given, moving lastread pointers as configured. Then every other
// selected area the caller may use gets a ".mix" record without messages
// (readers take a record as the sign of a selected area, and drop an area
// without one from the selection they send back), and the ".mix" records
// are put in area-number order, the order of the ".inf" list.
void PackBlueWave(BuildContext& ctx, BlueWavePacket& packet, bool allAreas, int area);
// Packs the open area `area` and appends its ".mix" record; nothing when
// the package size was reached before it.
void PackBlueWaveArea(BuildContext& ctx, BlueWavePacket& packet, int area);
// Writes the current message of the open area and counts it in the area's
// totals; true when it went into the packet.
bool WriteBlueWaveMessage(BuildContext& ctx, BlueWavePacket& packet,
                          const WalkedMessage& message);
// Closes ".dat", ".fti" and ".mix".
void CloseBlueWaveFiles(StoreEnv& files, BlueWavePacket& packet);

}  // namespace brim
