// FidoNumberMap: which message numbers a Fido directory holds, one bit per
// number, so that seeking never lists the directory. Numbers outside
// 1..kHighestNumber are never recorded; asking about them is safe and
// answers "absent".
#pragma once

#include <array>
#include <cstdint>

namespace brim {

class FidoNumberMap {
 public:
  static constexpr int32_t kHighestNumber = 31999;

  void Clear() { bits_.fill(0); }
  void Record(int32_t n);
  void Remove(int32_t n);
  bool Contains(int32_t n) const;

  int32_t Count() const;
  // The highest recorded number, 0 when none.
  int32_t Highest() const;
  // The lowest recorded number above n, 0 when none.
  int32_t NextAfter(int32_t n) const;
  // The highest recorded number below n, 0 when none.
  int32_t PreviousBefore(int32_t n) const;

 private:
  static bool InRange(int32_t n) { return n >= 1 && n <= kHighestNumber; }
  std::array<uint8_t, 4001> bits_{};
};

}  // namespace brim
