// brim-sample-bbs: writes a small, complete BBS into a directory.
#include <cstdio>

int main() {
  std::puts("brim-sample-bbs: under construction");
  return 0;
}
