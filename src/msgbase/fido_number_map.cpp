/*
 * A fixed bit set: number n is bit n&7 of byte n>>3, and the 4001 bytes reach past 31999. Highest
 * scans down from 31999 through PreviousBefore.
 */
#include "msgbase/fido_number_map.h"

#include <bit>

namespace brim {

void FidoNumberMap::Record(int32_t n) {
  if (InRange(n)) bits_[n >> 3] |= static_cast<uint8_t>(1u << (n & 7));
}

void FidoNumberMap::Remove(int32_t n) {
  if (InRange(n)) bits_[n >> 3] &= static_cast<uint8_t>(~(1u << (n & 7)));
}

bool FidoNumberMap::Contains(int32_t n) const {
  return InRange(n) && (bits_[n >> 3] & (1u << (n & 7))) != 0;
}

int32_t FidoNumberMap::Count() const {
  int32_t count = 0;
  for (uint8_t b : bits_) count += std::popcount(b);
  return count;
}

int32_t FidoNumberMap::Highest() const { return PreviousBefore(kHighestNumber + 1); }

int32_t FidoNumberMap::NextAfter(int32_t n) const {
  if (n < 0) n = 0;
  for (int32_t k = n + 1; k <= kHighestNumber; ++k) {
    // Whole empty bytes are skipped at once.
    if ((k & 7) == 0 && bits_[k >> 3] == 0) {
      // At k=8 with byte 1 empty, k jumps to 15 and the loop's ++k lands on 16.
      k += 7;
      continue;
    }
    if (Contains(k)) return k;
  }
  return 0;
}

int32_t FidoNumberMap::PreviousBefore(int32_t n) const {
  if (n > kHighestNumber + 1) n = kHighestNumber + 1;
  for (int32_t k = n - 1; k >= 1; --k) {
    if ((k & 7) == 7 && bits_[k >> 3] == 0) {
      k -= 7;
      continue;
    }
    if (Contains(k)) return k;
  }
  return 0;
}

}  // namespace brim
