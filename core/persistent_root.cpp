#include "core/persistent_root.h"

#include "engine/runtime/object.h"
#include "engine/runtime/registry.h"

namespace kivo {

KIVO_REGISTER_COMPONENT(PersistentRoot)

void PersistentRoot::Awake() {
  // Only the holder that stays detaches: a late copy goes with the screen it came in.
  if (!instance || instance == this) object().SetParent(nullptr, true);
  ClaimInstance();
}

}  // namespace kivo
