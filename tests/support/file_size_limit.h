// A disk that fills up, for the writers' tests: the process's file size
// limit makes a write past it fail half-way, as a full disk does.
#pragma once

#include <sys/resource.h>

#include <csignal>

namespace brim::test {

// Runs `work` with no file growing past `bytes`, then lifts the limit.
template <typename Work>
void WithFileSizeLimit(rlim_t bytes, Work work) {
  const auto oldHandler = signal(SIGXFSZ, SIG_IGN);  // a refused write, not a killed test
  rlimit old{};
  getrlimit(RLIMIT_FSIZE, &old);
  rlimit limited = old;
  limited.rlim_cur = bytes;
  setrlimit(RLIMIT_FSIZE, &limited);
  work();
  setrlimit(RLIMIT_FSIZE, &old);
  signal(SIGXFSZ, oldHandler);
}

}  // namespace brim::test
