#include <malloc.h>

#include <cstdio>

#include "app/app.h"

int main(int argc, char** argv) {
  // Big blocks (pixels, answer bodies) get pages of their own that go back to the system when
  // freed: glibc would otherwise raise its mmap threshold to the size of each big block freed,
  // and after the first start-up bodies every later body and decode would land in a heap that
  // keeps the freed space. With those out of the heaps, one heap serves all threads: a heap per
  // thread kept its own freed small blocks, and the workers spend their time decoding, not
  // waiting for the allocator. Set before any thread starts.
  mallopt(M_MMAP_THRESHOLD, 128 << 10);
  mallopt(M_TRIM_THRESHOLD, 256 << 10);
  mallopt(M_ARENA_MAX, 1);
  std::vector<std::string> args(argv + 1, argv + argc);
  kivo::AppOptions options;
  std::string error;
  if (!kivo::ParseOptions(args, options, error)) {
    std::fprintf(stderr, "kivo: %s\n%s", error.c_str(), kivo::UsageText().c_str());
    return 2;
  }
  if (options.help) {
    std::printf("%s", kivo::UsageText().c_str());
    return 0;
  }
  return kivo::RunApp(options);
}
