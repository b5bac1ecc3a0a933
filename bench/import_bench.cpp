// Importing a QWK reply file of 1,000 replies through the door's import, as
// an upload does once the packet is unpacked:
// - spread over 200 areas of the 2,000-area BBS named in mixed case,
//   against its all-lower-case twin;
// - into the large sample's 100,000-message area, against the same area
//   emptied.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <vector>

#include "large_bbs.h"
#include "many_areas_bbs.h"
#include "msgbase/file_access.h"
#include "msgbase/squish_base.h"
#include "packet/duplicate_replies.h"
#include "packet/offline_config.h"
#include "qwk/qwk_reply.h"
#include "session/packet_contexts.h"

namespace {

namespace fs = std::filesystem;
using brim::bench::LargeBbs;
using brim::bench::ManyAreasBbs;

constexpr int kReplies = 1000;
constexpr char kReplyFile[] = "BENCH.MSG";

std::string Field(const std::string& text, size_t width) {
  return (text + std::string(width, ' ')).substr(0, width);
}

// One reply in the layout of "messages.dat": a header block, then its text
// padded with blanks to whole blocks. Like most replies, it answers a
// message: one of the first five of its area.
std::string ReplyBlocks(int conference, int n) {
  std::string text = "Reply " + std::to_string(n) + " of the benchmark.";
  for (int line = 1; line <= 10; ++line)
    text += "\xE3Line " + std::to_string(line) + " of a reply as callers write them.";
  text += "\xE3";
  text.resize((text.size() + 127) / 128 * 128, ' ');
  std::string header(128, ' ');
  auto put = [&header](size_t offset, size_t width, const std::string& value) {
    header.replace(offset, width, Field(value, width));
  };
  put(1, 7, std::to_string(conference));
  put(8, 8, "03-05-00");
  put(16, 5, "12:34");
  put(21, 25, "All");
  put(46, 25, "JOE CALLER");
  put(71, 25, "Reply " + std::to_string(n));
  put(108, 8, std::to_string(n % 5 + 1));  // the message it answers
  put(116, 6, std::to_string(text.size() / 128 + 1));
  header[122] = '\xE1';  // an active message
  header[123] = header[124] = '\0';
  return header + text;
}

void WriteReplyFile(const std::string& path, const std::vector<int>& conferences) {
  std::string file = Field("BENCH", 128);
  for (int i = 0; i < kReplies; ++i)
    file += ReplyBlocks(conferences[static_cast<size_t>(i) % conferences.size()], i);
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) std::abort();
  std::fwrite(file.data(), 1, file.size(), f);
  std::fclose(f);
}

// Posts every reply of the work directory's reply file; the record of
// posted replies is cleared first, so that every run posts all of them.
// False, with the run marked failed, when a reply was not posted.
bool ImportReplies(benchmark::State& state, brim::Door& door, const std::string& workDir) {
  state.PauseTiming();
  fs::remove(fs::path(workDir) / brim::dupefile::kFileName);
  state.ResumeTiming();
  brim::ImportContext ctx = brim::ImportContextOf(door);
  brim::OfflineConfig config(ctx.caller, true);
  brim::SharedFile file;
  file.name = kReplyFile;
  if (!brim::OpenShared(door.store, file, 128, brim::platform::kModeRead).ok()) {
    state.SkipWithError("cannot open the reply file");
    return false;
  }
  brim::ReplyRandom random{42};
  brim::ImportTally tally;
  brim::PostReplyMessages(ctx, file, random, tally, config);
  brim::CloseQuiet(door.store, file);
  if (tally.posted == kReplies) return true;
  state.SkipWithError(("posted " + std::to_string(tally.posted) + " of " +
                       std::to_string(kReplies) + " replies").c_str());
  return false;
}

// Five replies to each selected area, taken in turn, so that no two
// replies in a row go to the same area.
void ImportIntoManyAreas(benchmark::State& state, ManyAreasBbs& b) {
  std::vector<int> conferences;
  for (int i = 0; i < ManyAreasBbs::kSelected; ++i) conferences.push_back(b.SelectedArea(i));
  const std::string work = b.root.path() + "/work";
  WriteReplyFile(work + "/" + kReplyFile, conferences);
  for (auto _ : state)
    if (!ImportReplies(state, b.host.door, work)) break;
  state.SetItemsProcessed(state.iterations() * kReplies);
}

void BM_ImportMixedCaseBbs(benchmark::State& state) {
  static ManyAreasBbs bbs(false);
  ImportIntoManyAreas(state, bbs);
}
BENCHMARK(BM_ImportMixedCaseBbs)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

// The reference: the same import into the all-lower-case twin.
void BM_ImportLowerCaseTwin(benchmark::State& state) {
  static ManyAreasBbs bbs(true);
  ImportIntoManyAreas(state, bbs);
}
BENCHMARK(BM_ImportLowerCaseTwin)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

// The large area's files as the generator wrote them, to put back before
// each run; or, for the reference, an empty base of the same name.
class LargeAreaFiles {
 public:
  explicit LargeAreaFiles(LargeBbs& b) : b_(b), kept_(b.root.path() + "/kept") {
    fs::create_directories(kept_);
    for (const fs::path& file : Files()) fs::copy_file(file, kept_ / file.filename());
  }
  void PutBack() {
    for (const fs::path& file : fs::directory_iterator(kept_))
      fs::copy_file(file, fs::path(b_.base).parent_path() / file.filename(),
                    fs::copy_options::overwrite_existing);
  }
  void Empty() {
    for (const fs::path& file : Files()) fs::remove(file);
    brim::SquishBase base(b_.host.door.store);
    base.SetBasePath(b_.base);
    if (!base.CreateBase(0, 0).ok()) std::abort();
  }

 private:
  std::vector<fs::path> Files() const {
    const fs::path base(b_.base);
    std::vector<fs::path> files;
    for (const fs::path& file : fs::directory_iterator(base.parent_path()))
      if (file.stem() == base.filename()) files.push_back(file);
    return files;
  }
  LargeBbs& b_;
  fs::path kept_;
};

// The large area grows by a thousand each run: putting it back between runs
// would leave the disk busy writing the copy while the next run is timed.
void ImportIntoLargeArea(benchmark::State& state, bool empty) {
  LargeBbs& b = brim::bench::TheLargeBbs();
  static LargeAreaFiles files(b);
  const std::string work = b.root.path() + "/work";
  WriteReplyFile(work + "/" + kReplyFile, {b.area});
  for (auto _ : state) {
    if (empty) {
      state.PauseTiming();
      files.Empty();
      state.ResumeTiming();
    }
    if (!ImportReplies(state, b.host.door, work)) break;
  }
  files.PutBack();
  state.SetItemsProcessed(state.iterations() * kReplies);
}

void BM_ImportIntoLargeBase(benchmark::State& state) { ImportIntoLargeArea(state, false); }
BENCHMARK(BM_ImportIntoLargeBase)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

// The reference: the same import into the area emptied.
void BM_ImportIntoEmptyBase(benchmark::State& state) { ImportIntoLargeArea(state, true); }
BENCHMARK(BM_ImportIntoEmptyBase)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

}  // namespace
