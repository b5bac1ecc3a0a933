// The Blue Wave reply import: receives the caller's reply packet (rootName
// + ".new") into the current directory, the work directory, unpacks it with
// the caller's unarchiver and the configured extraction arguments, and
// posts every reply of its control file into the area whose tag the reply
// names: rootName + ".upi" (the older form) when there is one, else
// rootName + ".upl" (the newer form).
//
// The control file is read one whole record at a time; a record cut short
// ends the import unposted. Each reply is committed at once, so a later
// failure leaves the earlier ones posted; a reply not posted (the message
// base refused it, or the checks of reply_check.h did) is reported with its
// reason and not tossed, and the import ends with a count of both. A
// control file or text file that is a symbolic link is never read. The
// reader's area changes (".olc", or ".pdq" when there is no ".olc") are
// applied to the caller's selection (packet/offline_config.h) after the
// replies and shown in the import's summary.
#pragma once

#include "packet/reply_import.h"

namespace brim {

struct ImportContext;
struct SharedFile;

namespace bw {
inline constexpr char kReplyExtension[] = ".new";
}

// Receives, unpacks and posts; then deletes the packet and the control
// files. Nothing is posted when the packet or both control files are
// missing (the packet then stays).
void ImportBlueWaveReply(ImportContext& ctx, ReplyRandom& random);

// Posts every reply of the open control file, read from its start, in the
// newer form (`newer`) or the older one, and counts what was posted and
// what was not.
void PostBlueWaveReplies(ImportContext& ctx, SharedFile& control, bool newer,
                         ReplyRandom& random, ImportTally& tally);

}  // namespace brim
