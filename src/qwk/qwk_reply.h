// The QWK reply import: receives the caller's reply packet (rootName +
// ".rep") into the current directory, the work directory, unpacks it and
// posts every reply of its message file (rootName + ".msg") into the area
// its conference field names.
//
// The message file is read one 128-byte block at a time, in the layout of
// "messages.dat"; every count it holds is checked against the file's size
// before use, so no input makes the door read past it or lose its place.
// Each reply is committed at once: a reply that stops the import leaves the
// earlier ones posted. Every reply not posted is reported with its reason,
// and the import ends with a count of both and the area changes. A reply
// addressed to the control name (QWKMAIL) is a reader's control message:
// its subject (ADD, DROP, RESET) changes the caller's selection of its
// conference, and it is never posted; so does QWKE's TODOOR.EXT. Long To
// and Subject values come from QWKE's lines at the top of a reply's text,
// which are not posted. A message file that is a symbolic link (an archive
// can hold one) is never read, so a packet cannot make the door post the
// contents of another file.
#pragma once

#include <cstdint>

#include "packet/reply_import.h"

namespace brim {

struct ImportContext;
struct SharedFile;
class OfflineConfig;

namespace qwk {
inline constexpr char kReplyExtension[] = ".rep";
}

// Receives, unpacks and posts; the reply packet and the message file are
// deleted once the file was read. Nothing is posted when either is missing.
void ImportQwkReply(ImportContext& ctx, ReplyRandom& random);

// Posts every reply of the open message file, from block 0 on, and counts
// what was posted and what was not; control messages go to `config`. False
// when a conference number outside the area table stopped the import (the
// area open then stays open); otherwise the last area used is closed.
bool PostReplyMessages(ImportContext& ctx, SharedFile& file, ReplyRandom& random,
                       ImportTally& tally, OfflineConfig& config);

}  // namespace brim
