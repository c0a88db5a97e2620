#include <malloc.h>

#include <cstdio>

#include "app/app.h"

int main(int argc, char** argv) {
  // Two heaps for all threads instead of one per thread: the picture workers each kept a heap
  // of their own with freed decode buffers in it, about 6 MiB of a session's peak, and they
  // spend their time decoding, not waiting for the allocator. Set before any thread starts.
  mallopt(M_ARENA_MAX, 2);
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
