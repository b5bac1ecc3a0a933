#include "packet/reply_import.h"

#include "bbs/area_table.h"
#include "door/caller_io.h"
#include "door/logs.h"
#include "msgbase/file_access.h"
#include "packet/duplicate_replies.h"
#include "platform/file_links.h"
#include "door/debug_trace.h"
#include "session/door_context.h"
#include "util/date_format.h"
#include "util/dates.h"
#include "util/strings.h"

namespace brim {
namespace {

constexpr size_t kNameWidth = 35;
constexpr size_t kSeedWidth = 25;

std::string TwoDigits(uint16_t n) { return util::PadLeft(util::IntToStr(n), 2, '0'); }

}  // namespace

std::string NameOnDisk(Door& door, const std::string& name) {
  const std::string host = door.os.fs.HostPath(name);
  const size_t slash = host.find_last_of('/');
  return slash == std::string::npos ? host : host.substr(slash + 1);
}

// The open that follows refuses a link as well (kNoFollow); this check only
// says why nothing was read.
bool ReplyFileReadable(Door& door, std::string_view name) {
  if (!FileExists(door.store, name)) return false;
  if (!platform::IsSymbolicLink(door.os.fs, name)) return true;
  DebugLine(door, std::string(name) + " is a link, not read");
  return false;
}

std::string PostingName(std::string_view name) {
  return util::Cut(util::ProperCase(util::TrimBlanks(name)), kNameWidth);
}

std::optional<std::string> RealOrAliasName(const Door& door, int area) {
  if (AreaUsesRealNames(door, area, CallerIsSysop(door))) return PostingName(door.user.name);
  if (AreaUsesAliases(door, area, CallerIsSysop(door))) return PostingName(door.user.alias);
  return std::nullopt;
}

std::string IdentifierSeed(Door& door, ReplyRandom& random) {
  std::uniform_int_distribution<int> pick(0, 999);
  const platform::ClockReading now = door.os.clock.Now();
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

void ReportNotPosted(Door& door, ImportTally& tally, std::string_view format,
                     std::string_view place, std::string_view reason) {
  ++tally.notPosted;
  const std::string report = "Not posted on " + std::string(place) + ": " + std::string(reason);
  NewLine(door);
  PrintLine(door, report);
  LogLine(door, " " + std::string(format) + " " + report);
}

bool ReportPosting(Door& door, const ReplyDraft& draft, uint16_t commitError,
                   std::string_view format, std::string_view postedLog, ImportTally& tally) {
  const std::string& tag = door.open.areaTag;
  if (commitError != 0) {
    ReportNotPosted(door, tally, format, tag,
                    "the message base refused it, error " + util::IntToStr(commitError));
    return false;
  }
  ++tally.posted;
  NewLine(door);
  PrintLine(door, "Posted on " + tag);
  LogLine(door, postedLog);
  RecordEchoToss(door.os.fs, door.params.echoTossLog255, door.areas, draft.area);
  RecordReply(door, draft.fingerprint);
  return true;
}

void ShowImportSummary(Door& door, const ImportTally& tally,
                       const std::vector<std::string>& areaChanges) {
  const std::string summary = util::IntToStr(tally.posted) +
                              (tally.posted == 1 ? " reply" : " replies") + " posted, " +
                              util::IntToStr(tally.notPosted) + " not posted";
  NewLine(door);
  PrintLine(door, summary);
  LogLine(door, summary);
  for (const std::string& change : areaChanges) PrintLine(door, change);
  PressAnyKey(door);
}

}  // namespace brim
