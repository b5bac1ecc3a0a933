// One packet format as the session sees it, the way an offline reader has
// one driver per format: the names of its packets, building a download
// packet in the work directory, the list file the archiver gets, and
// receiving, unpacking and importing a reply packet. The formats live in
// qwk/ and bluewave/; the session picks one by the caller's packet type.
//
// A format holds no state: one instance serves every session.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "door/debug_trace.h"
#include "packet/new_mail_walk.h"
#include "packet/packet_context.h"
#include "packet/reply_import.h"

namespace brim {

// What building a packet left: the lastread pointers it moved, to be put
// back when the packet never reaches the caller, and whether its control
// and list files were written whole (without them no reader opens it).
struct BuiltPacket {
  std::vector<MovedLastRead> moved;
  bool whole = true;
};

class PacketFormat {
 public:
  virtual ~PacketFormat() = default;

  // The extension, with its dot, of the session's download packet number
  // `sequence` (from 1) on a day of the week (0 Sunday .. 6 Saturday).
  virtual std::string PacketExtension(uint16_t sequence, uint8_t weekday) const = 0;
  // The extension, with its dot, of the caller's reply packet.
  virtual std::string_view ReplyExtension() const = 0;
  // The list of files the archiver packs, written by Build.
  virtual std::string_view ListFile() const = 0;

  // What the caller is asked before a download, and the activity log's line
  // when he says yes.
  virtual std::string_view DownloadQuestion() const = 0;
  virtual std::string_view DownloadLogLine() const = 0;

  // Packs the new mail the download chose into the packet's files and the
  // list file, in the current (work) directory.
  virtual BuiltPacket Build(BuildContext& ctx) const = 0;
  // Receives the reply packet, unpacks it and posts its replies.
  virtual void ImportReply(ImportContext& ctx, ReplyRandom& random) const = 0;
};

// Room for one message's text while a packet is built; when there is none
// the door ends (exit code 0), as a download cannot go on without it.
void ReserveMessageText(DebugTrace& trace, std::string& text);

}  // namespace brim
