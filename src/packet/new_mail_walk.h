// The walk both packet writers make over the caller's new mail: the areas of
// the caller's selection that the new mail summary marked, each area's
// messages after the caller's lastread pointer, the rule that decides which
// of them go into a packet, and the lastread pointers moved once an area is
// packed. The writers add only their own files and screen output.
//
// One PacketWalk lives for one download. Its message counter counts every
// message read, taken or not, across all areas, and the walk stops when it
// reaches the package size (PacketWalk::maxMessages). Every lastread
// pointer the walk moves is journalled with its old value, so that a
// download whose packet never reaches the caller can put them back.
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

#include "packet/packet_context.h"

namespace brim {

class MessageBase;
struct UserSettings;

struct MovedLastRead {
  int area = 0;
  int32_t before = 0;  // the pointer before the download
  int32_t after = 0;   // the pointer the download stored
};

// What the caller reads while a packet is built: one line per area with the
// messages packed from it and from all areas so far, rewritten at most four
// times a second.
struct PackProgress {
  int32_t total = 0;     // messages packed in this download
  int32_t inArea = 0;    // of them, from the area being walked
  int64_t shownAt = -1;  // milliseconds of the day of the last update
};

struct PacketWalk {
  PackProgress progress;
  int16_t maxMessages = 0;    // the package size
  int16_t examined = 0;       // the message counter
  bool areaPacked = false;    // a message of the current area was written
  int32_t lastPacked = 0;     // number of the last message written from it
  std::vector<MovedLastRead> moved;
};

// ToName, cut to 50, equals the caller's name or alias (ASCII case ignored);
// an empty name is no one's.
bool AddressedToCaller(const UserSettings& user, std::string_view toName);

// Who may receive a message flagged private, in any area and either packet
// format: its addressee or its sender (name or alias, ASCII case ignored,
// names cut to 50), or the sysop.
bool MayReceivePrivate(const UserSettings& user, bool sysop, std::string_view toName,
                       std::string_view fromName);

// What the walk knows of a message it hands to a writer.
struct WalkedMessage {
  int32_t number = 0;
  bool isPrivate = false;  // flagged private in the base
  bool toCaller = false;   // addressed to the caller's name or alias
  bool personal = false;   // private, addressed to the caller, in an area
                           // that admits private mail
};

// Which messages of one area are taken, in reading order. A private message
// is never taken for a caller who may not receive it (MayReceivePrivate);
// one the caller may receive is taken in an area that admits private mail.
// Every other message is taken when the area admits public mail or packs
// all, or when the message before it in the area was taken.
class TakeRule {
 public:
  // The rule of `area` for the caller with these settings.
  TakeRule(const AreaTable& areas, const UserSettings& user, bool sysop, int area);
  // Decides for the current message of `base` (its header read).
  bool Take(MessageBase& base);
  // The last message decided, as the writers see it.
  WalkedMessage Decided(int32_t number) const;

 private:
  const UserSettings& user_;
  bool sysop_;
  bool admitsPrivate_;
  bool admitsOthers_;
  bool take_ = false;
  WalkedMessage decided_;
};

bool LimitReached(const PacketWalk& walk);

// Calls visit(area) for each slot of the caller's selection, in slot order,
// whose area the new mail summary marked in `newMail`, as long as the
// package size is not reached.
void ForEachMarkedArea(const UserSettings& user, const std::vector<uint8_t>& newMail,
                       const PacketWalk& walk, const std::function<void(int)>& visit);

enum class WalkEnd {
  NotStarted,  // the package size was reached before the area
  Ended,       // every new message of the area was read
  Limit,       // the package size was reached in the area
};

// Walks the open area (c.open.currentBase, area `area`) from the caller's
// lastread pointer + 1, raising the counter for every message read, and
// calls pack for every message the take rule takes; pack says whether the
// message was written. The caller sees the area's progress line.
WalkEnd WalkArea(CallerAreas& c, PacketWalk& walk, int area,
                 const std::function<bool(const WalkedMessage&)>& pack);

// After an area is packed: with `setLastRead` on, and when a message of it
// was written, stores the last written number as the caller's lastread
// pointer of the open area and journals the move.
void AdvanceLastRead(CallerAreas& c, bool setLastRead, PacketWalk& walk);

// Puts back the pointers of the journal, newest first; a pointer that no
// longer holds what the download stored (something else moved it since) is
// left alone. Empties the journal.
void RestoreLastReads(CallerAreas& c, std::vector<MovedLastRead>& moved);

}  // namespace brim
