#include <cstdio>

#include "app/app.h"

int main(int argc, char** argv) {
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
