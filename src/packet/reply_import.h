// What the QWK and the Blue Wave reply imports do alike: finding the files
// a caller's packet left in the work directory, choosing the name a reply is
// posted under, the message identifier of a posted reply, and telling the
// caller and the activity log what became of each reply.
//
// The random source gives the random part of each identifier's seed; the
// upload command owns it (seeded per upload), tests fix it.
#pragma once

#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "packet/packet_context.h"
#include "packet/reply_check.h"
#include "platform/clock.h"
#include "platform/file_system.h"

namespace brim {

using ReplyRandom = std::mt19937;

// The name as it stands in the work directory: unarchivers on Linux open
// names exactly, and the caller's program chose the letter case.
std::string NameOnDisk(platform::FileSystem& fs, const std::string& name);

// True when the file exists and is no symbolic link. An archive can hold a
// link where a file is expected; following it would let the caller post the
// contents of any file the door can read. A link goes to the debug trace.
bool ReplyFileReadable(Terminal& term, std::string_view name);

// In an area with real names the caller's name, else in an area with
// aliases the alias (both tests hold for the sysop); none otherwise. The
// name is trimmed, in proper case and cut to 35.
std::optional<std::string> RealOrAliasName(const CallerAreas& c, int area);
// A settings name as a reply carries it: trimmed, proper case, cut to 35.
std::string PostingName(std::string_view name);

// A random number from 0 to 999, the time as HH:MM:SS and the date as
// MM-DD-YY: two replies of one second still differ.
std::string IdentifierSeed(platform::Clock& clock, ReplyRandom& random);
// The byte 0x01, "MSGID: ", the address text, a blank and the identifier
// serial of the seed (cut to 25) in eight hexadecimal digits.
std::string MsgIdLine(std::string_view addressText, std::string_view seed);

// The REPLY line of a reply to a message with this MSGID.
std::string ReplyIdLine(std::string_view repliedId);

// How many replies of one upload were posted and how many were not.
struct ImportTally {
  int posted = 0;
  int notPosted = 0;
};

// A new line, then "Not posted on <place>: <reason>" for the caller and
// " <format> Not posted on <place>: <reason>" in the activity log.
void ReportNotPosted(Terminal& term, ImportTally& tally, std::string_view format,
                     std::string_view place, std::string_view reason);

// After CommitMessage of the draft: a new line, then either "Posted on " +
// the area's tag (with `postedLog` in the activity log, an echo toss for
// the area and the reply's fingerprint on record), or, when the base
// refused the message, the report of a reply not posted. A refused reply
// is neither claimed as posted nor tossed. True when posted.
bool ReportPosting(ImportContext& ctx, const ReplyDraft& draft, uint16_t commitError,
                   std::string_view format, std::string_view postedLog, ImportTally& tally);

// At the end of an import: "N replies posted, M not posted" on the screen
// and in the log, then the changes the caller's reader made to his areas
// (as packet/offline_config.h reported them), then "Press any key", so
// that the reports stay readable until the menu is drawn again.
void ShowImportSummary(Terminal& term, const ImportTally& tally,
                       const std::vector<std::string>& areaChanges = {});

}  // namespace brim
