// Time of day, date and sleeping, behind one seam so that tests run on a
// fake clock that advances only when the door sleeps.
#pragma once

#include <cstdint>
#include <memory>

namespace brim::platform {

struct ClockReading {
  uint16_t year = 1970;
  uint16_t month = 1;  // 1-12
  uint16_t day = 1;    // 1-31
  uint16_t hour = 0;
  uint16_t minute = 0;
  uint16_t second = 0;
  uint16_t hundredths = 0;
  uint8_t weekday = 4;  // 0 = Sunday
};

class Clock {
 public:
  virtual ~Clock() = default;
  // Local date and time of day.
  virtual ClockReading Now() = 0;
  virtual void SleepMs(uint32_t ms) = 0;
};

// The machine's local time and real sleeps.
std::unique_ptr<Clock> MakeSystemClock();

// A clock that stands still until a test sets it or the door sleeps.
class FakeClock : public Clock {
 public:
  // Starts at the given local date and time.
  FakeClock(uint16_t year, uint16_t month, uint16_t day, uint16_t hour = 12,
            uint16_t minute = 0, uint16_t second = 0);
  ClockReading Now() override;
  void SleepMs(uint32_t ms) override { AdvanceMs(ms); }
  void Set(uint16_t year, uint16_t month, uint16_t day, uint16_t hour,
           uint16_t minute, uint16_t second);
  void AdvanceMs(int64_t ms) { ms_ += ms; }
  void AdvanceSeconds(int64_t s) { ms_ += s * 1000; }
  // Milliseconds slept or advanced since construction.
  int64_t ElapsedMs() const { return ms_ - startMs_; }

 private:
  int64_t ms_ = 0;  // milliseconds since 1970-01-01 00:00 of the fake local time
  int64_t startMs_ = 0;
};

}  // namespace brim::platform
