// The automation script parser: any text is either steps (each with its line and verb) or an
// error naming a line.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/automation/driver.h"
#include "engine/runtime/log.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  kivo::log::SetConsoleEnabled(false);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string source(reinterpret_cast<const char*>(data), size);
  std::vector<kivo::ScriptStep> steps;
  std::string error;
  if (kivo::ParseScript(source, steps, error)) {
    for (const kivo::ScriptStep& step : steps)
      if (step.verb.empty() || step.line <= 0) __builtin_trap();
  } else if (error.empty()) {
    __builtin_trap();
  }
  return 0;
}
