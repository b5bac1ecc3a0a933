#include "packet/new_mail_walk.h"

#include <limits>

#include "bbs/area_table.h"
#include "bbs/open_area.h"
#include "door/caller_io.h"
#include "msgbase/message_base.h"
#include "util/strings.h"

namespace brim {

namespace {

constexpr size_t kToNameCompared = 50;
constexpr int64_t kProgressIntervalMs = 250;
// Reading the local time is a call into the system and a time-zone
// conversion, which a large packet need not pay for every message.
constexpr int32_t kMessagesPerClockLook = 16;

int64_t MillisecondsOfDay(Terminal& term) {
  const platform::ClockReading now = term.os.clock.Now();
  return ((int64_t{now.hour} * 60 + now.minute) * 60 + now.second) * 1000 + now.hundredths * 10;
}

// Rewrites the area's line; between forced updates at most one every
// kProgressIntervalMs, looked for every kMessagesPerClockLook messages, so
// that a large packet is not slowed by the line.
void ShowProgress(Terminal& term, std::string_view areaTag, PackProgress& p, bool force) {
  if (!force && p.total % kMessagesPerClockLook != 0) return;
  const int64_t now = MillisecondsOfDay(term);
  const int64_t since = now - p.shownAt;
  // A clock that passed midnight or went back counts as time gone by.
  if (!force && p.shownAt >= 0 && since >= 0 && since < kProgressIntervalMs) return;
  p.shownAt = now;
  WriteRaw(term, "\rPacking " + std::string(areaTag) + ": " + util::IntToStr(p.inArea) +
                     " messages, " + util::IntToStr(p.total) + " in all");
  FlushOutput(term);  // packing waits for nothing, so the line goes out now
}

}  // namespace

// A caller without an alias has an empty one, which names no one.
bool AddressedToCaller(const UserSettings& user, std::string_view toName) {
  const std::string to = util::Cut(toName, kToNameCompared);
  return !to.empty() &&
         (util::EqualsIgnoreCase(to, user.name) || util::EqualsIgnoreCase(to, user.alias));
}

bool MayReceivePrivate(const UserSettings& user, bool sysop, std::string_view toName,
                       std::string_view fromName) {
  return AddressedToCaller(user, toName) || AddressedToCaller(user, fromName) || sysop;
}

TakeRule::TakeRule(const AreaTable& areas, const UserSettings& user, bool sysop, int area)
    : user_(user),
      sysop_(sysop),
      admitsPrivate_(AreaAllowsPrivate(areas, area, sysop)),
      admitsOthers_(AreaAllowsPublic(areas, area, sysop) || AreaPacksAll(areas, area)) {}

bool TakeRule::Take(MessageBase& base) {
  const std::string to = base.ToName();
  decided_.isPrivate = base.TestPrivate();
  decided_.toCaller = AddressedToCaller(user_, to);
  decided_.personal = false;
  if (decided_.isPrivate) {
    // Someone else's private mail goes to no other caller, whatever the
    // area admits; the message after it is decided afresh.
    if (!MayReceivePrivate(user_, sysop_, to, base.FromName())) return take_ = false;
    if (admitsPrivate_) {
      decided_.personal = decided_.toCaller;
      take_ = true;
    }
  }
  // Otherwise the message keeps the decision made for the one before it
  // when that one was taken.
  if (!take_) take_ = admitsOthers_;
  return take_;
}

WalkedMessage TakeRule::Decided(int32_t number) const {
  WalkedMessage m = decided_;
  m.number = number;
  return m;
}

bool LimitReached(const PacketWalk& walk) { return walk.examined >= walk.maxMessages; }

void ForEachMarkedArea(const UserSettings& user, const std::vector<uint8_t>& newMail,
                       const PacketWalk& walk, const std::function<void(int)>& visit) {
  for (int16_t area : user.areas) {
    if (area <= 0) continue;
    const auto n = static_cast<size_t>(area);
    if (n >= newMail.size() || newMail[n] == 0) continue;
    if (LimitReached(walk)) continue;
    visit(area);
  }
}

WalkEnd WalkArea(CallerAreas& c, PacketWalk& walk, int area,
                 const std::function<bool(const WalkedMessage&)>& pack) {
  walk.areaPacked = false;
  walk.lastPacked = 0;
  if (LimitReached(walk)) return WalkEnd::NotStarted;
  MessageBase& base = *c.open.currentBase;
  TakeRule rule(c.areas, c.user, c.rules.sysop, area);
  const int32_t lastRead = AreaLastRead(c.open, c.lastUser);
  // A damaged pointer at the top of the range has nothing after it.
  if (lastRead == std::numeric_limits<int32_t>::max()) return WalkEnd::Ended;
  base.SeekFrom(lastRead + 1);
  PackProgress& progress = walk.progress;
  progress.inArea = 0;
  ShowProgress(c.term, c.open.areaTag, progress, true);
  while (base.AtMessage() && !LimitReached(walk)) {
    ++walk.examined;
    base.ReadHeader();
    const int32_t number = base.MessageNumber();
    if (rule.Take(base) && pack(rule.Decided(number))) {
      walk.areaPacked = true;
      walk.lastPacked = number;
      ++progress.inArea;
      ++progress.total;
      ShowProgress(c.term, c.open.areaTag, progress, false);
    }
    base.SeekNext();
  }
  ShowProgress(c.term, c.open.areaTag, progress, true);
  NewLine(c.term);
  return LimitReached(walk) ? WalkEnd::Limit : WalkEnd::Ended;
}

void AdvanceLastRead(CallerAreas& c, bool setLastRead, PacketWalk& walk) {
  if (!setLastRead || !walk.areaPacked || !c.open.currentBase) return;
  const int32_t before = AreaLastRead(c.open, c.lastUser);
  StoreAreaLastRead(c.open, c.lastUser, walk.lastPacked);
  // What the store really kept (a Fido area keeps 16 bits).
  walk.moved.push_back({c.open.currentArea, before, AreaLastRead(c.open, c.lastUser)});
  walk.areaPacked = false;
}

void RestoreLastReads(CallerAreas& c, std::vector<MovedLastRead>& moved) {
  for (auto it = moved.rbegin(); it != moved.rend(); ++it) {
    if (!OpenArea(c.term.files, c.term.trace, c.areas, it->area, c.open) ||
        AreaLastRead(c.open, c.lastUser) != it->after)
      continue;
    StoreAreaLastRead(c.open, c.lastUser, it->before);
  }
  moved.clear();
}

}  // namespace brim
