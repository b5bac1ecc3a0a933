// The one place that decides, for each reply of a caller's packet, whether
// it is posted, and if not, why. Both imports first gather a reply into a
// ReplyDraft (area, names, text, the message it answers), then ask
// WhyNotPosted; only a reply with no reason is written into its area.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "util/date_format.h"

namespace brim {

class MessageBase;
struct AreaTable;
struct ImportContext;

struct ReplyDraft {
  int area = 0;           // 0: the packet named no area of the table
  std::string areaName;   // how the packet named it, for a reply without an area
  // The name the area's rule chose for the poster; none when the area takes
  // no name the rule allows. An empty name is replaced by the caller's other
  // one.
  std::optional<std::string> from;
  std::string to, subject;
  std::string text;       // the caller's lines, each ending in a carriage return
  int32_t replyTo = 0;    // the message answered, by its number in the area
  // Netmail whose destination is the origin of the message it answers.
  bool addressFromReplied = false;
  std::optional<util::NetAddress> dest;

  // Filled in by WhyNotPosted:
  std::string repliedId;  // the MSGID of the message answered; empty if none
  uint64_t fingerprint = 0;
};

// What a stored message tells about itself to a reply.
struct RepliedMessage {
  std::string msgId;       // after "MSGID: "
  util::NetAddress origin;
};

// Message `number` of the base; none when it is not there. A message
// without a zone (in a Fido base: without an INTL line) is taken as sent
// from `zone`.
std::optional<RepliedMessage> FindRepliedMessage(MessageBase& base, int32_t number,
                                                 uint16_t zone, bool fido);

// None when the reply may be posted. On the way it checks the caller's
// access to the area and makes it the current base (kept open when it
// already is; an import closes it before its first reply), settles the
// From name, looks up the message answered and the netmail destination, and
// looks for the reply in the record of replies already posted.
std::optional<std::string> WhyNotPosted(ImportContext& ctx, ReplyDraft& draft);

// Where a reply went, for the caller and the log: the area's tag, or how
// the packet named an area it does not have.
std::string ReplyPlace(const AreaTable& areas, const ReplyDraft& draft);

}  // namespace brim
