// A door of its own on the host file system, for the generator, the
// benchmarks and the tests: its files rooted at a directory, the clock
// standing at the sample's "now" (5 March 2000, 12:00) so that what it
// writes comes out alike on every run, a memory console, a fixed
// environment and no caller's connection. It owns its services; the door
// may use them for as long as the HostDoor lives.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/platform.h"
#include "session/door_context.h"

namespace brim::sample {

struct HostDoor {
  explicit HostDoor(const std::string& dir, std::vector<std::string> args = {},
                    std::string pathVariable = "/usr/bin:/bin")
      : fs(platform::MakeHostFileSystem(dir)),
        processes(platform::MakeHostProcesses()),
        env(std::move(pathVariable), std::move(args)),
        services{*fs, clock, console, *processes, env, [](uint32_t) { return nullptr; }},
        door(services) {}
  HostDoor(const HostDoor&) = delete;
  HostDoor& operator=(const HostDoor&) = delete;

  std::unique_ptr<platform::FileSystem> fs;
  platform::FakeClock clock{2000, 3, 5, 12, 0, 0};
  platform::MemoryConsole console;
  std::unique_ptr<platform::Processes> processes;
  platform::FixedEnvironment env;
  platform::Platform services;
  Door door;
};

}  // namespace brim::sample
