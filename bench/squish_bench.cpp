// Squish store speed: reading every message of a large base as the packet
// writers do, and committing replies as the importers do, one lock cycle
// per message, into an empty base and into a large one.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <string>

#include "msgbase/squish_base.h"
#include "platform/platform.h"
#include "session/door_context.h"

namespace brim {
namespace {

namespace fs = std::filesystem;

constexpr int kLargeBase = 100000;

// A door on the host file system in a directory of its own.
struct BenchDoor {
  BenchDoor() : dir(MakeDir()), files(platform::MakeHostFileSystem(dir)),
                processes(platform::MakeHostProcesses()),
                services{*files, clock, console, *processes, env,
                         [](uint32_t) { return nullptr; }},
                door(services) {}
  ~BenchDoor() { fs::remove_all(dir); }
  static std::string MakeDir() {
    std::string t = (fs::temp_directory_path() / "brim-bench-XXXXXX").string();
    return mkdtemp(t.data());
  }

  std::string dir;
  std::unique_ptr<platform::FileSystem> files;
  platform::FakeClock clock{2000, 3, 5, 12, 0, 0};
  platform::MemoryConsole console;
  std::unique_ptr<platform::Processes> processes;
  platform::FixedEnvironment env{"/usr/bin:/bin", {}};
  platform::Platform services;
  Door door;
};

const std::string& SampleText() {
  static const std::string text = [] {
    std::string t = "\x01MSGID: 1:234/5 1a2b3c4d\r";
    for (int i = 0; i < 8; ++i)
      t += "A line of an ordinary message, about as long as people write them.\r";
    return t + "--- Brim\r * Origin: A BBS (1:234/5)\rSEEN-BY: 234/5 6 7\r";
  }();
  return text;
}

void Post(SquishBase& base, int n) {
  base.BeginNewMessage();
  base.SetFromName("Somebody " + std::to_string(n % 97));
  base.SetToName(n % 10 ? "All" : "Joe Caller");
  base.SetSubject("Subject of message " + std::to_string(n));
  base.SetDateText("03-05-00");
  base.SetTimeText("12:34");
  base.AppendText(SampleText());
  base.CommitMessage();
}

// The large base is built once, under one lock, and copied for each run
// that changes it.
const std::string& LargeBaseDir() {
  static BenchDoor holder;
  static const bool built = [] {
    SquishBase base(holder.door);
    base.SetBasePath("large");
    base.CreateBase(0, 0);
    base.OpenBase();
    base.LockBase();
    for (int i = 0; i < kLargeBase; ++i) Post(base, i);
    base.UnlockBase();
    base.CloseBase();
    return true;
  }();
  (void)built;
  return holder.dir;
}

void CopyBase(const std::string& from, const std::string& to) {
  for (const char* ext : {".SQD", ".SQI", ".SQL"})
    fs::copy_file(from + "/large" + ext, to + "/area" + ext, fs::copy_options::overwrite_existing);
}

void BM_ReadEveryMessage(benchmark::State& state) {
  const std::string& dir = LargeBaseDir();
  BenchDoor b;
  SquishBase base(b.door);
  base.SetBasePath(dir + "/large");
  base.OpenBase();
  int64_t messages = 0;
  for (auto _ : state) {
    for (base.SeekFrom(1); base.AtMessage(); base.SeekNext()) {
      base.ReadHeader();
      benchmark::DoNotOptimize(base.FromName());
      benchmark::DoNotOptimize(base.ToName());
      benchmark::DoNotOptimize(base.Subject());
      benchmark::DoNotOptimize(base.DateText());
      base.RewindText();
      while (!base.TextEnded()) benchmark::DoNotOptimize(base.ReadLine(78));
      ++messages;
    }
  }
  state.SetItemsProcessed(messages);
}
BENCHMARK(BM_ReadEveryMessage)->Unit(benchmark::kMillisecond)->Iterations(3);

void CommitThousand(benchmark::State& state, bool large) {
  BenchDoor b;
  for (auto _ : state) {
    state.PauseTiming();
    if (large) {
      CopyBase(LargeBaseDir(), b.dir);
    } else {
      for (const char* ext : {".SQD", ".SQI", ".SQL"}) fs::remove(b.dir + "/area" + ext);
      SquishBase created(b.door);
      created.SetBasePath("area");
      created.CreateBase(0, 0);
    }
    SquishBase base(b.door);
    base.SetBasePath("area");
    base.OpenBase();
    state.ResumeTiming();
    for (int i = 0; i < 1000; ++i) Post(base, i);
  }
  state.SetItemsProcessed(state.iterations() * 1000);
}

void BM_CommitIntoEmptyBase(benchmark::State& state) { CommitThousand(state, false); }
BENCHMARK(BM_CommitIntoEmptyBase)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_CommitIntoLargeBase(benchmark::State& state) { CommitThousand(state, true); }
BENCHMARK(BM_CommitIntoLargeBase)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
}  // namespace brim
