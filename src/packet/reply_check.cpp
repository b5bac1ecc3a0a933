#include "packet/reply_check.h"

#include "bbs/access_check.h"
#include "bbs/area_table.h"
#include "msgbase/message_base.h"
#include "packet/duplicate_replies.h"
#include "packet/packet_context.h"
#include "packet/reply_import.h"
#include "util/strings.h"

namespace brim {
namespace {

// Control lines stand at the head of a text; a long text is not read to
// its end for them.
constexpr size_t kControlScanLimit = 16384;

struct ControlLines {
  std::string msgId;
  bool intl = false;
};

void Examine(const std::string& line, ControlLines& found) {
  std::string_view l = line;
  if (!l.empty() && l.front() == '\n') l.remove_prefix(1);
  if (l.empty() || l.front() != '\x01') return;
  l.remove_prefix(1);
  if (l.substr(0, 6) == "MSGID:" && found.msgId.empty())
    found.msgId = util::TrimBlanks(l.substr(6));
  else if (util::EqualsIgnoreCase(l.substr(0, 4), "INTL"))
    found.intl = true;
}

ControlLines ReadControlLines(MessageBase& base) {
  ControlLines found;
  base.RewindText();
  std::string line;
  for (size_t n = 0; n < kControlScanLimit; ++n) {
    const uint8_t c = base.NextTextChar();
    if (base.TextEnded()) break;
    if (c == 0x0D) {
      Examine(line, found);
      line.clear();
    } else if (line.size() < util::kMaxText) {
      line += static_cast<char>(c);
    }
  }
  Examine(line, found);
  return found;
}

// The caller's name as the area's rule chose it; else the caller's other
// name, so that no reply goes out without a poster.
std::string PosterName(const UserSettings& user, const std::string& chosen) {
  if (!chosen.empty()) return chosen;
  const std::string real = PostingName(user.name);
  return real.empty() ? PostingName(user.alias) : real;
}

bool UsableAddress(const util::NetAddress& a) { return a.net != 0 || a.node != 0; }

// Consecutive replies to one area find it open, since opening a large base
// reads its whole index; every reply still passes the access check.
bool OpenForReply(CallerAreas& c, int n) {
  if (c.open.currentBase && c.open.currentArea == n)
    return CheckAreaAccess(c.term, c.rules, c.user.level, n);
  return MayUseArea(c, n);
}

void LookUpReplied(CallerAreas& c, ReplyDraft& draft) {
  if (draft.replyTo <= 0 || !c.open.currentBase) return;
  const AreaEntry& entry = c.areas.entries[static_cast<size_t>(draft.area) - 1];
  const auto replied = FindRepliedMessage(*c.open.currentBase, draft.replyTo,
                                          entry.primaryAddress.zone, AreaIsFido(c.areas, draft.area));
  if (!replied) return;
  draft.repliedId = replied->msgId;
  if (draft.addressFromReplied && UsableAddress(replied->origin)) draft.dest = replied->origin;
}

}  // namespace

std::optional<RepliedMessage> FindRepliedMessage(MessageBase& base, int32_t number,
                                                 uint16_t zone, bool fido) {
  base.SeekFrom(number);
  if (!base.AtMessage() || base.MessageNumber() != number) return std::nullopt;
  base.ReadHeader();
  if (base.TestDeleted()) return std::nullopt;
  RepliedMessage m;
  base.OrigAddress(m.origin);
  const ControlLines lines = ReadControlLines(base);
  m.msgId = lines.msgId;
  // A Fido header holds no zone: without an INTL line the message comes
  // from within the area's own zone. A Squish header may hold none either.
  if ((fido && !lines.intl) || m.origin.zone == 0) m.origin.zone = zone;
  return m;
}

std::string ReplyPlace(const AreaTable& areas, const ReplyDraft& draft) {
  return draft.area == 0 ? draft.areaName : AreaTag(areas, draft.area);
}

std::optional<std::string> WhyNotPosted(ImportContext& ctx, ReplyDraft& draft) {
  CallerAreas& c = ctx.caller;
  if (draft.area == 0) return "no such area";
  if (!OpenForReply(c, draft.area) || !c.open.currentBase) return "you may not use this area";
  if (!draft.from) return "the area takes neither real names nor aliases";
  draft.from = PosterName(c.user, *draft.from);
  if (draft.from->empty()) return "no name to post under";
  LookUpReplied(c, draft);
  if (AreaIsNetmail(c.areas, draft.area) && draft.addressFromReplied && !draft.dest)
    return "netmail needs the message it answers, for the address";
  draft.fingerprint = ReplyFingerprint(AreaTag(c.areas, draft.area), *draft.from, draft.to,
                                       draft.subject, draft.text);
  if (ReplyOnRecord(c.term, ctx.startDir, draft.fingerprint)) return "already posted";
  return std::nullopt;
}

}  // namespace brim
