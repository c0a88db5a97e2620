// The layout loader through its public entry: a scene or prefab given as text, built into a
// world and attached when it loads. Unknown types, bad references and bad values must be
// errors, never crashes.
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/runtime/layout.h"
#include "engine/runtime/log.h"
#include "engine/runtime/world.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  kivo::log::SetConsoleEnabled(false);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Layouts are files people write; a huge one says nothing new about the loader.
  if (size > 64 * 1024) return 0;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  kivo::World world(KIVO_ASSETS_DIR);
  std::string error;
  auto tree = world.layouts().BuildFromText(text, "fuzz.json", error);
  if (tree) {
    world.layouts().Attach(std::move(*tree), nullptr);
    world.Step();
  }
  return 0;
}
