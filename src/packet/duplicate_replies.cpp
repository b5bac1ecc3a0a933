#include "packet/duplicate_replies.h"

#include <algorithm>
#include <cstring>
#include <span>
#include <vector>

#include "door/debug_trace.h"
#include "door/logs.h"
#include "door/terminal.h"
#include "msgbase/file_access.h"
#include "util/bytes.h"
#include "util/strings.h"

namespace brim {
namespace {

using namespace dupefile;

constexpr size_t kSlot = 8;
constexpr size_t kFileSize = kHeaderSize + kCapacity * kSlot;

// The whole file as it was read, with its header's numbers.
struct Ring {
  std::vector<uint8_t> bytes;
  uint32_t next = 0, used = 0;
};

uint64_t SlotValue(const Ring& r, uint32_t slot) {
  const size_t at = kHeaderSize + size_t{slot} * kSlot;
  return uint64_t{util::GetU32(r.bytes, at)} | (uint64_t{util::GetU32(r.bytes, at + 4)} << 32);
}

// False when the file is not a record of this layout; a file cut short or
// holding counts beyond its slots is no record to trust.
bool Decode(Ring& r) {
  if (r.bytes.size() != kFileSize) return false;
  if (std::memcmp(r.bytes.data(), kMagic, std::strlen(kMagic)) != 0) return false;
  if (util::GetU32(r.bytes, kCapacityAt) != kCapacity) return false;
  r.next = util::GetU32(r.bytes, kNextAt);
  r.used = util::GetU32(r.bytes, kUsedAt);
  return r.next < kCapacity && r.used <= kCapacity;
}

void StartAnew(Ring& r) {
  r.bytes.assign(kFileSize, 0);
  std::memcpy(r.bytes.data(), kMagic, std::strlen(kMagic));
  util::PutU32(r.bytes, kCapacityAt, kCapacity);
  r.next = r.used = 0;
}

bool Contains(const Ring& r, uint64_t fingerprint) {
  for (uint32_t slot = 0; slot < r.used; ++slot)
    if (SlotValue(r, slot) == fingerprint) return true;
  return false;
}

// Puts the fingerprint in the next slot and counts it; where the slot is.
size_t Add(Ring& r, uint64_t fingerprint) {
  const size_t at = kHeaderSize + size_t{r.next} * kSlot;
  util::PutU32(r.bytes, at, static_cast<uint32_t>(fingerprint));
  util::PutU32(r.bytes, at + 4, static_cast<uint32_t>(fingerprint >> 32));
  r.next = (r.next + 1) % kCapacity;
  r.used = std::min(r.used + 1, kCapacity);
  util::PutU32(r.bytes, kNextAt, r.next);
  util::PutU32(r.bytes, kUsedAt, r.used);
  return at;
}

bool WriteBytes(StoreEnv& files, SharedFile& file, size_t at, std::span<const uint8_t> bytes) {
  return SeekTo(files, file, static_cast<uint32_t>(at)).ok() && WriteShared(files, file, bytes).ok();
}

// Reads the whole file; false when it could not be read at all.
bool ReadAll(StoreEnv& files, SharedFile& file, Ring& r) {
  uint64_t size = 0;
  if (files.fs.Size(file.handle, size) != platform::fserr::kOk) return false;
  // Anything longer than a record is damaged; reading one byte more tells.
  r.bytes.assign(static_cast<size_t>(std::min<uint64_t>(size, kFileSize + 1)), 0);
  uint32_t got = 0;
  if (!SeekTo(files, file, 0).ok() || !ReadShared(files, file, r.bytes, got).ok()) return false;
  r.bytes.resize(got);
  return true;
}

// The record open and locked; false (with a debug line) when it cannot be.
bool OpenLocked(Terminal& term, std::string_view startDir, SharedFile& file, bool create) {
  StoreEnv& files = term.files;
  file.name = DuplicateRecordPath(startDir);
  if (create && !FileExists(files, file.name)) {
    // Makes the file without emptying one another node has just made.
    Ignore(WriteFileAt(files, file.name, {}, 0));
  }
  if (!FileExists(files, file.name)) return false;
  if (const Error err = OpenShared(files, file, 1); !err.ok()) {
    DebugLine(term.trace, "duplicate record: error " + util::IntToStr(err.code()) + " opening " +
                        file.name);
    return false;
  }
  if (!LockRegion(files, file, 0, 1).ok()) {
    DebugLine(term.trace, "duplicate record: could not lock " + file.name);
    CloseQuiet(files, file);
    return false;
  }
  return true;
}

void Release(StoreEnv& files, SharedFile& file) {
  Ignore(UnlockRegion(files, file, 0, 1));
  CloseQuiet(files, file);
}

}  // namespace

uint64_t ReplyFingerprint(std::string_view areaTag, std::string_view from, std::string_view to,
                          std::string_view subject, std::string_view text) {
  // FNV-1a, 64 bits; a NUL between the fields keeps "ab"+"c" from "a"+"bc".
  uint64_t h = 0xCBF29CE484222325ull;
  auto mix = [&h](std::string_view s) {
    for (char c : s) {
      h ^= static_cast<uint8_t>(c);
      h *= 0x100000001B3ull;
    }
    h *= 0x100000001B3ull;  // the separating NUL
  };
  mix(util::UpperCase(areaTag));
  mix(from);
  mix(to);
  mix(subject);
  mix(text);
  return h;
}

std::string DuplicateRecordPath(std::string_view startDir) {
  return startDir.empty() ? std::string(kFileName) : std::string(startDir) + "\\" + kFileName;
}

bool ReplyOnRecord(Terminal& term, std::string_view startDir, uint64_t fingerprint) {
  SharedFile file;
  if (!OpenLocked(term, startDir, file, false)) return false;
  Ring ring;
  const bool known = ReadAll(term.files, file, ring) && Decode(ring) && Contains(ring, fingerprint);
  Release(term.files, file);
  return known;
}

void RecordReply(Terminal& term, std::string_view startDir, uint64_t fingerprint) {
  StoreEnv& files = term.files;
  SharedFile file;
  if (!OpenLocked(term, startDir, file, true)) return;
  Ring ring;
  if (!ReadAll(files, file, ring)) {
    DebugLine(term.trace, "duplicate record: could not read " + file.name);
    return Release(files, file);
  }
  bool written = true;
  if (!Decode(ring)) {
    if (!ring.bytes.empty())
      LogLine(term, std::string("Duplicate record ") + kFileName + " damaged, started anew");
    StartAnew(ring);
    Add(ring, fingerprint);
    written = WriteBytes(files, file, 0, ring.bytes);
    // A damaged record longer than a whole one keeps no tail.
    files.fs.Truncate(file.handle, kFileSize);
  } else if (!Contains(ring, fingerprint)) {  // another node may have recorded it meanwhile
    // The slot, then the header that counts it: a record cut off between
    // the two writes is still whole.
    const size_t slot = Add(ring, fingerprint);
    written = WriteBytes(files, file, slot, std::span(ring.bytes).subspan(slot, kSlot)) &&
              WriteBytes(files, file, 0, std::span(ring.bytes).first(kHeaderSize));
  }
  if (!written) DebugLine(term.trace, "duplicate record: could not write " + file.name);
  Release(files, file);
}

}  // namespace brim
