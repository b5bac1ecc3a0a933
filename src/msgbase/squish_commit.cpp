// SquishBase: writing new messages, reusing free frames, deleting, the purge
// and rewriting headers. Everything here runs under the base's lock and only
// on a base that passed its checks (Writable); frames are checked before any
// byte is written on their strength.
#include <algorithm>
#include <set>

#include "msgbase/squish_base.h"
#include "util/bytes.h"
#include "util/date_format.h"
#include "util/dates.h"
#include "util/strings.h"

namespace brim {

using namespace squish;
using util::PutU32;

namespace {

constexpr size_t kNameField = 35;

int NumberAt(std::string_view s, size_t from, size_t count) {
  if (from >= s.size()) return 0;
  return std::max(0, util::StrToInt(s.substr(from, count)));
}

}  // namespace

void SquishBase::BeginNewMessage() {
  ClearCurrent();
  textPos_ = 0;
  textLength_ = 0;
  textEnded_ = true;
  dateText_.clear();
  timeText_.clear();
}

void SquishBase::AppendChar(uint8_t c) {
  if (textPos_ < 0 || static_cast<size_t>(textPos_) >= kSquishTextMax) return;
  text_[textPos_++] = c;
}

// Date written from the texts the writer gave, date arrived from the clock,
// both with their halves swapped; the date text as the tossers show it.
void SquishBase::BuildDates() {
  util::DateTime written;
  int year = NumberAt(dateText_, 6, 2);
  written.year = static_cast<uint16_t>(year + (year > 79 ? 1900 : 2000));
  written.month = static_cast<uint16_t>(NumberAt(dateText_, 0, 2));
  written.day = static_cast<uint16_t>(NumberAt(dateText_, 3, 2));
  written.hour = static_cast<uint16_t>(NumberAt(timeText_, 0, 2));
  written.minute = static_cast<uint16_t>(NumberAt(timeText_, 3, 2));
  PutU32(message_, msg::kDateWritten, SwapHalves(util::PackDateTime(written)));
  util::DateTime now = util::FromClock(env_.clock.Now());
  PutU32(message_, msg::kDateArrived, SwapHalves(util::PackDateTime(now)));
  std::string text = util::FormatDateTime("DD NNN YY  ", written) +
                     std::string(util::Cut(timeText_, 5)) + ":00";
  util::StringToField(text, 20, message_.data() + msg::kDateText);
}

// Succeeds only when the frame, its links, the base header and the index
// all reached the files.
Error SquishBase::CommitMessage() {
  AppendChar(0x00);
  BuildDates();
  const bool wasLocked = locked_;
  if (!locked_) LockBase();
  if (!locked_) return squisherr::kNotLocked;
  Error result = CommitLocked();
  if (!wasLocked) {
    const Error released = ReleaseLock();
    if (result.ok()) result = released;
  } else if (result.ok()) {
    result = writeError_;
  }
  return result;
}

// The new frame's contents are written before anything links to them, so
// that a failed write leaves both chains as they were.
Error SquishBase::CommitLocked() {
  // The last identifier is never handed out: the next one would wrap to 0.
  if (!Writable() || Field(base::kNextIdentifier) == UINT32_MAX)
    return lastError_ = squisherr::kDamaged;
  const uint32_t needed = static_cast<uint32_t>(kMessageHeaderBytes + textPos_);
  const uint32_t lastFrame = Field(base::kLastFrame);
  FrameHeader last;
  if (lastFrame != 0) {
    if (!ReadFrameOfType(lastFrame, kFrameMessage, last)) return lastError_ = squisherr::kDamaged;
    if (Field(base::kEndPosition) < uint64_t{lastFrame} + frameHeaderSize_ + last.frameLength)
      return lastError_ = squisherr::kDamaged;
  }
  Room room;
  if (!FindRoom(needed, room)) return lastError_ = squisherr::kDamaged;

  const uint32_t content = room.position + frameHeaderSize_;
  if (!WriteAt(content, message_.data(), message_.size()) ||
      !WriteAt(content + kMessageHeaderBytes, text_.data(), static_cast<size_t>(textPos_)))
    return lastError_;

  if (room.reused) UnlinkFreeFrame(room);
  if (!writeError_.ok()) return writeError_;
  if (lastFrame != 0) {
    last.next = room.position;
    if (!WriteFrame(lastFrame, last)) return writeError_;
  } else {
    SetField(base::kFirstFrame, room.position);
  }
  FrameHeader f;
  f.signature = kFrameSignature;
  f.previous = lastFrame;
  f.frameLength = room.frameLength;
  f.messageLength = needed;
  f.type = kFrameMessage;
  SetField(base::kLastFrame, room.position);
  if (!room.reused)
    SetField(base::kEndPosition, room.position + frameHeaderSize_ + room.frameLength);
  if (!WriteFrame(room.position, f)) return writeError_;

  const uint32_t count = Field(base::kMessageCount) + 1;
  const uint32_t identifier = Field(base::kNextIdentifier);
  SetField(base::kMessageCount, count);
  table_.resize(size_t{count} * kIndexRecordBytes);
  SetRecord(count - 1, {room.position, identifier,
                        NameHash(util::FieldToString(message_.data() + msg::kTo, kNameField))});
  SetField(base::kNextIdentifier, identifier + 1);
  SetField(base::kHighestMessage, count);
  Purge();
  position_ = Count();
  return writeError_;
}

// A free frame strictly larger than needed, the smallest such (the first
// among equals); otherwise the end of the file.
bool SquishBase::FindRoom(uint32_t needed, Room& room) {
  if (!freeCacheLoaded_) BuildFreeCache();
  if (ChooseFreeFrame(needed, room)) return true;
  const uint32_t end = Field(base::kEndPosition);
  const uint32_t lastFree = Field(base::kLastFree);
  FrameHeader tail;
  if (lastFree != 0 && ReadFrame(lastFree, tail) &&
      end < uint64_t{lastFree} + frameHeaderSize_ + tail.frameLength)
    return false;
  if (uint64_t{end} + frameHeaderSize_ + needed > UINT32_MAX) return false;
  room = {};
  room.position = end;
  room.frameLength = needed;
  return true;
}

bool SquishBase::ChooseFreeFrame(uint32_t needed, Room& room) {
  while (true) {
    size_t best = freeCache_.size();
    for (size_t i = 0; i < freeCacheUsed_; ++i) {
      const FreeEntry& e = freeCache_[i];
      if (e.position == 0 || e.frameLength <= needed) continue;
      if (best == freeCache_.size() || e.frameLength < freeCache_[best].frameLength) best = i;
    }
    if (best == freeCache_.size()) return false;
    const FreeEntry e = freeCache_[best];
    FrameHeader f, neighbour;
    bool usable = ReadFrameOfType(e.position, kFrameFree, f) && f.frameLength == e.frameLength &&
                  FrameInFile(e.position, f.frameLength) && f.next != e.position &&
                  f.previous != e.position && (f.previous == 0 || f.previous != f.next) &&
                  (f.previous == 0 || ReadFrameOfType(f.previous, kFrameFree, neighbour)) &&
                  (f.next == 0 || ReadFrameOfType(f.next, kFrameFree, neighbour));
    if (usable) {
      room = {};
      room.position = e.position;
      room.frameLength = f.frameLength;
      room.reused = true;
      room.freeFrame = f;
      room.cacheEntry = best;
      return true;
    }
    freeCache_[best] = {};  // damaged: never offered again
  }
}

// Walks the free chain once per lock; a chain that loops or leaves the
// file ends the walk there.
void SquishBase::BuildFreeCache() {
  std::fill(freeCache_.begin(), freeCache_.end(), FreeEntry{});
  freeCacheLoaded_ = true;
  freeCacheUsed_ = 0;
  std::set<uint32_t> seen;
  uint32_t position = Field(base::kFirstFree);
  while (position != 0 && freeCacheUsed_ < freeCache_.size()) {
    FrameHeader f;
    if (!seen.insert(position).second || !ReadFrameOfType(position, kFrameFree, f)) break;
    freeCache_[freeCacheUsed_++] = {position, f.frameLength};
    position = f.next;
  }
}

void SquishBase::UnlinkFreeFrame(const Room& room) {
  const FrameHeader& f = room.freeFrame;
  FrameHeader neighbour;
  if (f.previous == 0) {
    SetField(base::kFirstFree, f.next);
  } else if (ReadFrame(f.previous, neighbour)) {
    neighbour.next = f.next;
    WriteFrame(f.previous, neighbour);
  }
  if (f.next == 0) {
    SetField(base::kLastFree, f.previous);
  } else if (ReadFrame(f.next, neighbour)) {
    neighbour.previous = f.previous;
    WriteFrame(f.next, neighbour);
  }
  freeCache_[room.cacheEntry] = {};
}

void SquishBase::RememberFreeFrame(uint32_t position, uint32_t frameLength) {
  for (size_t i = 0; i < freeCache_.size(); ++i) {
    if (freeCache_[i].position != 0) continue;
    freeCache_[i] = {position, frameLength};
    freeCacheUsed_ = std::max(freeCacheUsed_, i + 1);
    return;
  }
}

// Keeps the base at its maximum, never touching the protected messages at
// its start.
void SquishBase::Purge() {
  bool wasLocked = locked_;
  if (!locked_) LockBase();
  if (!hasTable_) {
    lastError_ = squisherr::kNoMemory;
  } else {
    const uint32_t maximum = Field(base::kMaxMessages);
    const uint32_t protectedCount = Field(base::kProtectedCount);
    if (maximum > 0 && maximum > protectedCount) {
      while (static_cast<uint32_t>(Count()) > maximum) {
        const int32_t before = Count();
        if (!DeleteByIdentifier(Record(protectedCount).identifier).ok() || Count() >= before)
          break;
      }
    }
  }
  if (!wasLocked) UnlockBase();
}

void SquishBase::DeleteMessage() {
  int32_t number = MessageNumber();
  if (number >= 0) Ignore(DeleteByIdentifier(static_cast<uint32_t>(number)));
}

Error SquishBase::DeleteByIdentifier(uint32_t identifier) {
  bool wasLocked = locked_;
  if (!locked_) LockBase();
  const Error result;
  auto finish = [&](Error r) {
    if (!r.ok()) lastError_ = r;
    if (!wasLocked) UnlockBase();
    return r;
  };
  if (!hasTable_) return finish(squisherr::kNoMemory);
  size_t at = 0;
  const size_t count = static_cast<size_t>(Count());
  while (at < count && Record(at).identifier != identifier) ++at;
  if (at == count) return finish(result);
  if (!Writable()) return finish(squisherr::kDamaged);

  // Check every frame this deletion touches before changing any of them.
  const uint32_t position = Record(at).framePosition;
  FrameHeader f, previous, next, lastFree;
  if (!ReadFrameOfType(position, kFrameMessage, f) || f.next == position ||
      f.previous == position || (f.previous != 0 && f.previous == f.next))
    return finish(squisherr::kDamaged);
  if (f.previous != 0 && !ReadFrameOfType(f.previous, kFrameMessage, previous))
    return finish(squisherr::kDamaged);
  if (f.next != 0 && !ReadFrameOfType(f.next, kFrameMessage, next))
    return finish(squisherr::kDamaged);
  const uint32_t lastFreePosition = Field(base::kLastFree);
  const bool freeChainEmpty = Field(base::kFirstFree) == 0 || lastFreePosition == 0;
  if (!freeChainEmpty && !ReadFrameOfType(lastFreePosition, kFrameFree, lastFree))
    return finish(squisherr::kDamaged);

  if (f.previous == 0) {
    SetField(base::kFirstFrame, f.next);
  } else {
    previous.next = f.next;
    WriteFrame(f.previous, previous);
  }
  if (f.next == 0) {
    SetField(base::kLastFrame, f.previous);
  } else {
    next.previous = f.previous;
    WriteFrame(f.next, next);
  }
  f.type = kFrameFree;
  if (freeChainEmpty) {
    SetField(base::kFirstFree, position);
    SetField(base::kLastFree, position);
    f.next = 0;
    f.previous = 0;
  } else {
    f.next = 0;
    f.previous = lastFreePosition;
    lastFree.next = position;
    WriteFrame(lastFreePosition, lastFree);
    SetField(base::kLastFree, position);
  }
  WriteFrame(position, f);
  RememberFreeFrame(position, f.frameLength);

  SetField(base::kMessageCount, Field(base::kMessageCount) - 1);
  const uint32_t highest = Field(base::kHighestMessage);
  if (highest > 0) SetField(base::kHighestMessage, highest - 1);
  table_.erase(table_.begin() + static_cast<std::ptrdiff_t>(at * kIndexRecordBytes),
               table_.begin() + static_cast<std::ptrdiff_t>((at + 1) * kIndexRecordBytes));
  MarkIndexDirty(at);
  return finish(result);
}

// Writes the message header back only while the frame still holds the same
// message: another node may have deleted it and reused the frame since it
// was read.
void SquishBase::RewriteHeader() {
  bool wasLocked = locked_;
  if (!locked_) LockBase();
  FrameHeader f;
  if (Writable() && currentSound_ && ReadFrameOfType(framePosition_, kFrameMessage, f)) {
    const size_t count = static_cast<size_t>(Count());
    size_t at = 0;
    while (at < count && Record(at).framePosition != framePosition_) ++at;
    if (at < count && Record(at).identifier == identifier_ &&
        WriteAt(framePosition_ + frameHeaderSize_, message_.data(), message_.size())) {
      IndexRecord r = Record(at);
      r.hash = TestReceived() ? 0 : NameHash(ToName());
      SetRecord(at, r);
    }
  }
  if (!wasLocked) UnlockBase();
}

}  // namespace brim
