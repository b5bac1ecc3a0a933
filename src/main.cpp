// brim: the offline-mail door. The BBS starts it once per caller.
#include <cstdio>

int main() {
  std::puts("brim: under construction");
  return 0;
}
