// The message stores' environment on the host file system, without a door:
// for the generator and the store benchmarks. Its files are rooted at a
// directory and its clock stands at the sample's "now" (5 March 2000,
// 12:00), so that what it writes comes out alike on every run; nothing it
// has to say goes anywhere.
#pragma once

#include <memory>
#include <string>

#include "msgbase/store_env.h"
#include "platform/platform.h"

namespace brim::sample {

struct HostStore {
  explicit HostStore(const std::string& dir)
      : fs(platform::MakeHostFileSystem(dir)), env(*fs, clock, diagnostics) {}
  HostStore(const HostStore&) = delete;
  HostStore& operator=(const HostStore&) = delete;

  std::unique_ptr<platform::FileSystem> fs;
  platform::FakeClock clock{2000, 3, 5, 12, 0, 0};
  SilentDiagnostics diagnostics;
  StoreEnv env;
};

}  // namespace brim::sample
