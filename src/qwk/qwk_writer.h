// The QWK packet writer: builds "messages.dat", "control.dat", "door.id" and
// the archiver's list "qwklist" in the current directory (the work
// directory) from the caller's new mail.
//
// QwkFormat::Build (qwk/qwk_format.h) owns one QwkPacket per download and
// calls, in this order: qwkinit, doqwklist, PackNewMessages,
// WriteControlFiles. The packet keeps the files' state between the calls
// and the walk's journal of moved lastread pointers, which the download
// command uses to put them back when the packet never reaches the caller. Write failures are not shown to the
// caller: a message counts as packed (and can move a lastread pointer) only
// once it is on disk, and packing stops at the first failed write.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "msgbase/file_access.h"
#include "packet/new_mail_walk.h"
#include "packet/packet_context.h"

namespace brim {

namespace qwk {
inline constexpr char kMessagesFile[] = "messages.dat";
inline constexpr char kControlFile[] = "control.dat";
inline constexpr char kDoorIdFile[] = "door.id";
inline constexpr char kListFile[] = "qwklist";
}  // namespace qwk

struct QwkPacket {
  PacketWalk walk;
  SharedFile messages;          // "messages.dat" while packing
  uint32_t writePosition = 0;   // where the next message starts on disk
  int32_t packedCount = 0;      // messages written to this packet
  bool writeFailed = false;
  // Messages packed since the last write to disk, one large write for many;
  // each message's size and number, so that a write that fails takes back
  // exactly the messages that did not reach the disk. The pending bytes are
  // written before a lastread pointer moves and when the packet ends.
  struct PendingMessage {
    uint32_t bytes = 0;
    int32_t number = 0;
  };
  std::string pending;
  std::vector<PendingMessage> pendingMessages;
  bool areaPackedBefore = false;  // the walk's state before the pending messages
  int32_t lastPackedBefore = 0;
  // A control or list file could not be written whole: without them no
  // reader opens the packet, so it must not be sent.
  bool controlFailed = false;
  std::string text;             // one message's text
};

// Creates "messages.dat" (replacing an older one) with its banner block.
void qwkinit(Terminal& term, QwkPacket& packet);
// Creates "qwklist": the packet's own files, then the chosen bulletins.
void doqwklist(BuildContext& ctx, QwkPacket& packet);
// Packs the marked areas of the caller's selection (allAreas) or the one
// area given, moving lastread pointers as configured; closes "messages.dat".
void PackNewMessages(BuildContext& ctx, QwkPacket& packet, bool allAreas, int area);
// Packs the open area `area`; the caller checked the package size.
void PackArea(BuildContext& ctx, QwkPacket& packet, int area);
// Writes the current message of the open area; true when it went into the
// packet.
bool PackMessage(BuildContext& ctx, QwkPacket& packet, const WalkedMessage& message, int area);
// Writes "control.dat", "door.id" and "toreader.ext".
void WriteControlFiles(BuildContext& ctx, QwkPacket& packet);

}  // namespace brim
