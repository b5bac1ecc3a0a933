// brim-sample-bbs: writes a small, complete BBS into a directory.
//
//   brim-sample-bbs <dir>              the demo BBS (bulletins, topic areas)
//   brim-sample-bbs <dir> --large N    the demo BBS and an area of N messages
//   brim-sample-bbs <dir> --areas N    the default BBS and N more areas
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <string>

#include "sample_bbs.h"

namespace {

constexpr int kMessagesEach = 5;  // in each area --areas adds

int Usage() {
  std::fputs("usage: brim-sample-bbs <dir> [--large N | --areas N]\n", stderr);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::string dir;
  long large = -1, areas = -1;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--large" && i + 1 < argc) {
      char* end = nullptr;
      large = std::strtol(argv[++i], &end, 10);
      if (*end != '\0' || large < 0 || large > 10000000) return Usage();
    } else if (arg == "--areas" && i + 1 < argc) {
      char* end = nullptr;
      areas = std::strtol(argv[++i], &end, 10);
      if (*end != '\0' || areas < 0 || areas > 9999) return Usage();
    } else if (dir.empty() && !arg.empty() && arg[0] != '-') {
      dir = arg;
    } else {
      return Usage();
    }
  }
  if (dir.empty() || (large >= 0 && areas >= 0)) return Usage();
  try {
    std::filesystem::create_directories(dir);
    std::string root = std::filesystem::absolute(dir).lexically_normal().string();
    while (root.size() > 1 && root.back() == '/') root.pop_back();
    const auto bbs =
        large >= 0   ? brim::sample::LargeSample(root, static_cast<int>(large))
        : areas >= 0 ? brim::sample::ManyAreasSample(root, static_cast<int>(areas), kMessagesEach)
                     : brim::sample::DemoSample(root);
    brim::sample::WriteSampleBbs(bbs);
    std::printf("Sample BBS written to %s\n", root.c_str());
  } catch (const std::exception& e) {
    std::fprintf(stderr, "brim-sample-bbs: %s\n", e.what());
    return 1;
  }
  return 0;
}
