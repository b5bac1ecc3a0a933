/*
 * Shared steps of the QWK and Blue Wave reply imports. Helpers find the caller's files by the
 * spelling they have on disk, pick the name a reply is posted under, and build the MSGID and REPLY
 * lines from a seed made of a random number, the time and the date. After each commit,
 * ReportPosting or ReportNotPosted updates one ImportTally, tells the caller and writes the log.
 * ShowImportSummary then prints the totals, so one tally must last the whole upload.
 */
#include "packet/reply_import.h"

#include "bbs/area_table.h"
#include "door/caller_io.h"
#include "door/debug_trace.h"
#include "door/logs.h"
#include "msgbase/file_access.h"
#include "packet/duplicate_replies.h"
#include "packet/packet_context.h"
#include "platform/file_links.h"
#include "util/date_format.h"
#include "util/dates.h"
#include "util/strings.h"

namespace brim {
namespace {

// Longest posting name: PostingName cuts every real name, alias and settings name to this width.
constexpr size_t kNameWidth = 35;
// Only the first 25 characters of a seed feed the identifier serial.
constexpr size_t kSeedWidth = 25;

// Pads to two digits, so 7 gives "07" and each time field keeps its width.
std::string TwoDigits(uint16_t n) { return util::PadLeft(util::IntToStr(n), 2, '0'); }

}  // namespace

std::string NameOnDisk(platform::FileSystem& fs, const std::string& name) {
  const std::string host = fs.HostPath(name);
  // Keeps what follows the last slash of the host path, so "/work/reply.MSG" gives "reply.MSG". A
  // path without a slash is returned whole.
  const size_t slash = host.find_last_of('/');
  return slash == std::string::npos ? host : host.substr(slash + 1);
}

// The open that follows refuses a link as well (kNoFollow); this check only
// says why nothing was read.
bool ReplyFileReadable(Terminal& term, std::string_view name) {
  if (!FileExists(term.files, name)) return false;
  if (!platform::IsSymbolicLink(term.os.fs, name)) return true;
  DebugLine(term.trace, std::string(name) + " is a link, not read");
  return false;
}

std::string PostingName(std::string_view name) {
  return util::Cut(util::ProperCase(util::TrimBlanks(name)), kNameWidth);
}

std::optional<std::string> RealOrAliasName(const CallerAreas& c, int area) {
  // Real names are tested first, so an area that allows both posts under the real name.
  if (AreaUsesRealNames(c.areas, area, c.rules.sysop)) return PostingName(c.user.name);
  if (AreaUsesAliases(c.areas, area, c.rules.sysop)) return PostingName(c.user.alias);
  return std::nullopt;
}

std::string IdentifierSeed(platform::Clock& clock, ReplyRandom& random) {
  std::uniform_int_distribution<int> pick(0, 999);
  const platform::ClockReading now = clock.Now();
  // The random part is not padded, so 42 at 09:05:07 gives "4209:05:07" followed by the date, and
  // the seed's length varies by up to two characters.
  return util::IntToStr(pick(random)) + TwoDigits(now.hour) + ":" + TwoDigits(now.minute) + ":" +
         TwoDigits(now.second) + util::DateString(now, '-');
}

std::string MsgIdLine(std::string_view addressText, std::string_view seed) {
  return "\x01MSGID: " + std::string(addressText) + " " +
         util::HexText(util::IdentifierSerial(util::Cut(seed, kSeedWidth)));
}

std::string ReplyIdLine(std::string_view repliedId) {
  return "\x01REPLY: " + std::string(repliedId);
}

void ReportNotPosted(Terminal& term, ImportTally& tally, std::string_view format,
                     std::string_view place, std::string_view reason) {
  ++tally.notPosted;
  const std::string report = "Not posted on " + std::string(place) + ": " + std::string(reason);
  NewLine(term);
  PrintLine(term, report);
  LogLine(term, " " + std::string(format) + " " + report);
}

bool ReportPosting(ImportContext& ctx, const ReplyDraft& draft, uint16_t commitError,
                   std::string_view format, std::string_view postedLog, ImportTally& tally) {
  Terminal& term = ctx.caller.term;
  const std::string& tag = ctx.caller.open.areaTag;
  if (commitError != 0) {
    ReportNotPosted(term, tally, format, tag,
                    "the message base refused it, error " + util::IntToStr(commitError));
    return false;
  }
  ++tally.posted;
  NewLine(term);
  PrintLine(term, "Posted on " + tag);
  LogLine(term, postedLog);
  RecordEchoToss(term.os.fs, ctx.params.echoTossLog255, ctx.caller.areas, draft.area);
  RecordReply(term, ctx.startDir, draft.fingerprint);
  return true;
}

void ShowImportSummary(Terminal& term, const ImportTally& tally,
                       const std::vector<std::string>& areaChanges) {
  const std::string summary = util::IntToStr(tally.posted) +
                              (tally.posted == 1 ? " reply" : " replies") + " posted, " +
                              util::IntToStr(tally.notPosted) + " not posted";
  NewLine(term);
  PrintLine(term, summary);
  LogLine(term, summary);
  for (const std::string& change : areaChanges) PrintLine(term, change);
  PressAnyKey(term);
}

}  // namespace brim
