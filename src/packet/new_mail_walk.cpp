#include "packet/new_mail_walk.h"

#include <limits>

#include "bbs/area_table.h"
#include "door/caller_info.h"
#include "door/caller_io.h"
#include "msgbase/message_base.h"
#include "bbs/open_area.h"
#include "session/door_context.h"
#include "util/strings.h"

namespace brim {

namespace {

constexpr size_t kToNameCompared = 50;
constexpr int64_t kProgressIntervalMs = 250;

int64_t MillisecondsOfDay(Door& door) {
  const platform::ClockReading now = door.os.clock.Now();
  return ((int64_t{now.hour} * 60 + now.minute) * 60 + now.second) * 1000 + now.hundredths * 10;
}

// Rewrites the area's line; between forced updates at most one every
// kProgressIntervalMs, so that a large packet is not slowed by the line.
void ShowProgress(Door& door, PackProgress& p, bool force) {
  const int64_t now = MillisecondsOfDay(door);
  const int64_t since = now - p.shownAt;
  // A clock that passed midnight or went back counts as time gone by.
  if (!force && p.shownAt >= 0 && since >= 0 && since < kProgressIntervalMs) return;
  p.shownAt = now;
  WriteRaw(door, "\rPacking " + door.open.areaTag + ": " + util::IntToStr(p.inArea) +
                     " messages, " + util::IntToStr(p.total) + " in all");
}

}  // namespace

// A caller without an alias has an empty one, which names no one.
bool AddressedToCaller(const Door& door, std::string_view toName) {
  const std::string to = util::Cut(toName, kToNameCompared);
  return !to.empty() &&
         (util::EqualsIgnoreCase(to, door.user.name) || util::EqualsIgnoreCase(to, door.user.alias));
}

bool MayReceivePrivate(const Door& door, std::string_view toName, std::string_view fromName) {
  return AddressedToCaller(door, toName) || AddressedToCaller(door, fromName) || IsSysop(door.caller, door.config.SysSec);
}

TakeRule::TakeRule(const Door& door, int area)
    : admitsPrivate_(AreaAllowsPrivate(door, area, CallerIsSysop(door))),
      admitsOthers_(AreaAllowsPublic(door, area, CallerIsSysop(door)) || AreaPacksAll(door, area)) {}

bool TakeRule::Take(const Door& door, MessageBase& base) {
  const std::string to = base.ToName();
  decided_.isPrivate = base.TestPrivate();
  decided_.toCaller = AddressedToCaller(door, to);
  decided_.personal = false;
  if (decided_.isPrivate) {
    // Someone else's private mail goes to no other caller, whatever the
    // area admits; the message after it is decided afresh.
    if (!MayReceivePrivate(door, to, base.FromName())) return take_ = false;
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

bool LimitReached(const Door& door, const PacketWalk& walk) {
  return walk.examined >= door.session.maxMessages;
}

void ForEachMarkedArea(Door& door, const PacketWalk& walk, const std::function<void(int)>& visit) {
  for (int16_t area : door.user.areas) {
    if (area <= 0) continue;
    const auto& marks = door.download.ValidBases;
    if (static_cast<size_t>(area) >= marks.size() || marks[static_cast<size_t>(area)] == 0) continue;
    if (LimitReached(door, walk)) continue;
    visit(area);
  }
}

WalkEnd WalkArea(Door& door, PacketWalk& walk, int area,
                 const std::function<bool(const WalkedMessage&)>& pack) {
  walk.areaPacked = false;
  walk.lastPacked = 0;
  if (LimitReached(door, walk)) return WalkEnd::NotStarted;
  MessageBase& base = *door.open.currentBase;
  TakeRule rule(door, area);
  const int32_t lastRead = AreaLastRead(door.open, door.lastUser);
  // A damaged pointer at the top of the range has nothing after it.
  if (lastRead == std::numeric_limits<int32_t>::max()) return WalkEnd::Ended;
  base.SeekFrom(lastRead + 1);
  PackProgress& progress = walk.progress;
  progress.inArea = 0;
  ShowProgress(door, progress, true);
  while (base.AtMessage() && !LimitReached(door, walk)) {
    ++walk.examined;
    base.ReadHeader();
    const int32_t number = base.MessageNumber();
    if (rule.Take(door, base) && pack(rule.Decided(number))) {
      walk.areaPacked = true;
      walk.lastPacked = number;
      ++progress.inArea;
      ++progress.total;
      ShowProgress(door, progress, false);
    }
    base.SeekNext();
  }
  ShowProgress(door, progress, true);
  NewLine(door);
  return LimitReached(door, walk) ? WalkEnd::Limit : WalkEnd::Ended;
}

void AdvanceLastRead(Door& door, PacketWalk& walk) {
  if (!door.config.setlastread || !walk.areaPacked || !door.open.currentBase) return;
  const int32_t before = AreaLastRead(door.open, door.lastUser);
  StoreAreaLastRead(door.open, door.lastUser, walk.lastPacked);
  // What the store really kept (a Fido area keeps 16 bits).
  walk.moved.push_back({door.open.currentArea, before, AreaLastRead(door.open, door.lastUser)});
  walk.areaPacked = false;
}

void RestoreLastReads(Door& door, std::vector<MovedLastRead>& moved) {
  for (auto it = moved.rbegin(); it != moved.rend(); ++it) {
    if (!OpenArea(door.store, door.debug, door.areas, it->area, door.open) || AreaLastRead(door.open, door.lastUser) != it->after) continue;
    StoreAreaLastRead(door.open, door.lastUser, it->before);
  }
  moved.clear();
}

}  // namespace brim
