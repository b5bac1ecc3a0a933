/*
 * Reads the wall clock as local calendar fields with hundredths, and sleeps. Now takes a single
 * instant, so its seconds and hundredths belong together.
 */
#include <errno.h>
#include <time.h>

#include "platform/clock.h"

namespace brim::platform {
namespace {

class SystemClock : public Clock {
 public:
  ClockReading Now() override {
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    tm local{};
    localtime_r(&ts.tv_sec, &local);
    ClockReading r;
    // tm_year counts from 1900 and tm_mon from 0.
    r.year = static_cast<uint16_t>(local.tm_year + 1900);
    r.month = static_cast<uint16_t>(local.tm_mon + 1);
    r.day = static_cast<uint16_t>(local.tm_mday);
    r.hour = static_cast<uint16_t>(local.tm_hour);
    r.minute = static_cast<uint16_t>(local.tm_min);
    // A leap second reads as the last second of its minute.
    r.second = static_cast<uint16_t>(local.tm_sec > 59 ? 59 : local.tm_sec);
    // Nanoseconds over ten million give 0-99; 456,000,000 gives 45.
    r.hundredths = static_cast<uint16_t>(ts.tv_nsec / 10'000'000);
    r.weekday = static_cast<uint8_t>(local.tm_wday);
    return r;
  }

  void SleepMs(uint32_t ms) override {
    timespec left{static_cast<time_t>(ms / 1000), static_cast<long>(ms % 1000) * 1'000'000L};
    // After a signal, nanosleep has stored the time still left, so only that remainder is slept.
    while (nanosleep(&left, &left) != 0 && errno == EINTR) {
    }
  }
};

}  // namespace

std::unique_ptr<Clock> MakeSystemClock() { return std::make_unique<SystemClock>(); }

}  // namespace brim::platform
