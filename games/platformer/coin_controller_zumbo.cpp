#include "games/platformer/coin_controller_zumbo.h"

#include "engine/runtime/registry.h"

namespace kivo::zumbo {

KIVO_REGISTER_COMPONENT(CoinControllerZumbo)

std::string CoinControllerZumbo::DidLoadLayout() {
  if (value < 1) return "CoinControllerZumbo.value must be at least 1";
  return {};
}

}  // namespace kivo::zumbo
