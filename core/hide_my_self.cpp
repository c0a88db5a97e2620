#include "core/hide_my_self.h"

#include "engine/runtime/object.h"
#include "engine/runtime/registry.h"

namespace kivo {

KIVO_REGISTER_COMPONENT(HideMySelf)

void HideMySelf::OnEnable() {
  StartTask(HideLater());
}

// Shown again later, it counts its 6 s from then.
void HideMySelf::OnDisable() {
  StopAllTasks();
}

Task<> HideMySelf::HideLater() {
  co_await WaitSeconds{kSeconds};
  object().SetActive(false);
}

}  // namespace kivo
