#include "games/tap/tk_colors.h"

#include "engine/runtime/registry.h"

namespace kivo {

KIVO_REGISTER_COMPONENT(TKColors)

void TKColors::Awake() {
  // The colours belong to the tap screen: a later screen's set replaces nothing.
  ClaimInstance(false);
}

}  // namespace kivo
