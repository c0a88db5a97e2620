/*
 * Fills the shared base address from the settings; until then Address yields bare paths.
 */
#include "core/constants.h"

#include "engine/runtime/settings.h"

namespace kivo {

void Constants::LoadFromSettings() {
  std::string base = Settings::Current().GetOr("baseUrl", "");
  while (!base.empty() && base.back() == '/') base.pop_back();
  ip = base;
}

}  // namespace kivo
