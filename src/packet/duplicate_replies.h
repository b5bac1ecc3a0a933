// The record of replies already posted, so that a reply packet uploaded a
// second time (by a caller whose transfer seemed to fail, on any node)
// posts nothing twice.
//
// One file, "brimdupe.dat" in the door's start directory, shared by every
// node: a 32-byte header, then a ring of 8-byte fingerprints (all numbers
// little-endian):
//
//   0   8  "BRIMDUP1"
//   8   4  capacity: the number of slots (10,000)
//   12  4  the slot the next fingerprint goes into (0 .. capacity - 1)
//   16  4  slots in use (0 .. capacity)
//   20 12  zero
//   32     capacity x 8 bytes: fingerprints, oldest overwritten first
//
// The file is read and written under a lock of its first byte, with the
// retries of the other shared files. A record that is missing, out of
// reach or damaged never stops an import: it knows no fingerprint, and a
// damaged one is started anew when the next reply is recorded.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace brim {

struct Terminal;

namespace dupefile {
inline constexpr char kFileName[] = "brimdupe.dat";
inline constexpr char kMagic[] = "BRIMDUP1";
inline constexpr uint32_t kCapacity = 10000;
inline constexpr size_t kHeaderSize = 32;
inline constexpr size_t kCapacityAt = 8, kNextAt = 12, kUsedAt = 16;
}  // namespace dupefile

// What makes two replies the same: area tag (any case), poster, addressee,
// subject and text.
uint64_t ReplyFingerprint(std::string_view areaTag, std::string_view from, std::string_view to,
                          std::string_view subject, std::string_view text);

// The record's file: the one in the door's start directory, or in the
// current directory when no start directory is known (empty).
std::string DuplicateRecordPath(std::string_view startDir);

// Whether the fingerprint is on record.
bool ReplyOnRecord(Terminal& term, std::string_view startDir, uint64_t fingerprint);
// Adds the fingerprint, overwriting the oldest when the ring is full.
void RecordReply(Terminal& term, std::string_view startDir, uint64_t fingerprint);

}  // namespace brim
