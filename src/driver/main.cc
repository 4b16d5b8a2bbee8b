// Placeholder until the terminal layer exists.
#include <cstdio>
int main() {
  std::fputs("vortelin: the terminal layer is not built yet\n", stderr);
  return 1;
}
