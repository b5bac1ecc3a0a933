// StoreEnv: everything the file layer and the message stores use from the
// world, and nothing more: the file system, the clock, a sink for what they
// have to say, and how files are shared with the BBS, its tools and other
// nodes. A tool or a benchmark builds one without a door.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/clock.h"
#include "platform/file_system.h"

namespace brim {

// Lines the stores cannot keep to themselves.
class Diagnostics {
 public:
  virtual ~Diagnostics() = default;
  virtual void Trace(std::string_view line) = 0;     // developer lines (debug.txt)
  virtual void Sysop(std::string_view line) = 0;     // the sysop's local screen
  virtual void Activity(std::string_view line) = 0;  // the activity log
};

// For tools, benchmarks and tests that want no lines.
class SilentDiagnostics : public Diagnostics {
 public:
  void Trace(std::string_view) override {}
  void Sysop(std::string_view) override {}
  void Activity(std::string_view) override {}
};

// How often an operation on a shared file is tried before it fails.
struct RetryRule {
  enum class When { AccessDenied, LockConflict, AnyError, ExistsButRefused };
  int attempts;
  uint32_t pauseMs;  // between attempts
  When when;
};

// Every retry count of the door, in one place.
struct RetryPolicy {
  // Another process holds the file: it is done with it in a moment.
  RetryRule share{150, 0, RetryRule::When::AccessDenied};
  // A byte-range lock another node holds.
  RetryRule lock{150, 100, RetryRule::When::LockConflict};
  // The BBS's own files, which its tools rewrite at any moment.
  RetryRule bbsOpen{1000, 0, RetryRule::When::AnyError};
  // brimuser.dat, which another node may be rewriting; a file that is not
  // there (the first caller of a new BBS) is not waited for.
  RetryRule settingsOpen{100, 10, RetryRule::When::ExistsButRefused};
  // The text logs every node appends to.
  RetryRule logOpen{5000, 1, RetryRule::When::AnyError};
};

// Runs `op` until it succeeds, fails in a way the rule does not retry, or
// the attempts are used up; gives its last result.
template <typename Op>
uint16_t Retry(const RetryRule& rule, platform::Clock& clock, Op op) {
  uint16_t err = platform::fserr::kOk;
  for (int attempt = 1; attempt <= rule.attempts; ++attempt) {
    err = op();
    if (err == platform::fserr::kOk) break;
    const bool missing =
        err == platform::fserr::kNotFound || err == platform::fserr::kPathNotFound;
    const bool again = rule.when == RetryRule::When::AnyError ||
                       (rule.when == RetryRule::When::ExistsButRefused && !missing) ||
                       (rule.when == RetryRule::When::AccessDenied &&
                        err == platform::fserr::kAccessDenied) ||
                       (rule.when == RetryRule::When::LockConflict &&
                        err == platform::fserr::kLockViolation);
    if (!again) break;
    if (rule.pauseMs > 0 && attempt < rule.attempts) clock.SleepMs(rule.pauseMs);
  }
  return err;
}

// Lengths the Squish bases of the process fall back on when a base header
// leaves them 0: the last ones read from any base.
struct SquishLengths {
  uint16_t baseHeader = 256;
  uint16_t frameHeader = 28;
};

struct StoreEnv {
  StoreEnv(platform::FileSystem& fileSystem, platform::Clock& clockSource, Diagnostics& sink)
      : fs(fileSystem), clock(clockSource), diagnostics(sink) {}

  platform::FileSystem& fs;
  platform::Clock& clock;
  Diagnostics& diagnostics;
  RetryPolicy retry;
  uint8_t node = 1;  // keeps the temporary names of two nodes apart
  SquishLengths squishLengths;
};

}  // namespace brim
