// Reading a whole Fido area: every message's header and text, as a packet
// writer does for a caller whose lastread pointer is 0.
#include <benchmark/benchmark.h>

#include <fstream>
#include <string>

#include "bench_support.h"
#include "msgbase/fido_base.h"
#include "sample_bbs/host_store.h"

namespace brim {
namespace {

constexpr int kMessages = 10000;

// A directory of numbered messages, written once for all runs.
class FidoArea {
 public:
  FidoArea() : dir_("brim-fido-bench") {
    // This is a zero-filled 190-byte header, with from-name, to-name, subject and date text
    // written at offsets 0, 36, 72 and 144.
    std::string header(190, '\0');
    header.replace(0, 10, "Joe Caller");
    header.replace(36, 3, "All");
    header.replace(72, 13, "Weekly report");
    header.replace(144, 19, "05 Mar 00  08:15:00");
    // Lines end in CR, and kludge lines start with byte 0x01. There are two kludges, 24 body
    // lines, then a tear line, an origin line and a PATH kludge.
    std::string text = "\x01INTL 2:250/100 1:100/5\r\x01MSGID: 1:100/5 12345678\r";
    for (int line = 0; line < 24; ++line)
      text += "The quick brown fox jumps over the lazy dog, line " + std::to_string(line) + ".\r";
    text += "--- \r * Origin: somewhere (1:100/5)\r\x01PATH: 100/5\r";
    // A NUL byte ends the message text.
    text.push_back('\0');
    // All 10,000 files hold the same bytes and are named 1.msg up to 10000.msg.
    for (int n = 1; n <= kMessages; ++n) {
      std::ofstream out(dir() + "/" + std::to_string(n) + ".msg", std::ios::binary);
      out << header << text;
    }
    // This is the byte count of one file, which BM_ReadWholeFidoArea multiplies for its
    // bytes-processed figure.
    messageBytes_ = header.size() + text.size();
  }
  const std::string& dir() const { return dir_.path(); }
  size_t messageBytes() const { return messageBytes_; }

 private:
  bench::BenchDir dir_;
  size_t messageBytes_ = 0;
};

void BM_ReadWholeFidoArea(benchmark::State& state) {
  // The static area writes its files only on the first run; BenchDir removes them at program exit.
  static FidoArea area;
  sample::HostStore host(area.dir());
  int64_t lines = 0;
  for (auto _ : state) {
    // A new base is opened in each iteration, so opening the area is part of the timed cost.
    FidoBase base(host.env);
    base.SetBasePath(area.dir());
    if (!base.OpenBase().ok()) state.SkipWithError("cannot open the area");
    // Lines are read 79 wide, and the count adds up over all iterations.
    lines += bench::ReadEveryMessage(base, 79).lines;
  }
  state.SetItemsProcessed(state.iterations() * kMessages);
  state.SetBytesProcessed(state.iterations() * kMessages * static_cast<int64_t>(area.messageBytes()));
  // This is the number of text lines read per iteration.
  state.counters["lines"] = static_cast<double>(lines) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_ReadWholeFidoArea)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace brim
