#pragma once
// Fades, disables or lets presses through a whole subtree at once.
#include "engine/runtime/component.h"

namespace kivo::ui {

class CanvasGroup : public Component {
  KIVO_COMPONENT(CanvasGroup)
 public:
  float alpha = 1;
  bool interactable = true;
  bool blocksRaycasts = true;
  // Stops the groups above from applying to this subtree.
  bool ignoreParentGroups = false;

  template <class V>
  void Fields(V& v) {
    v.Field("alpha", alpha);
    v.Field("interactable", interactable);
    v.Field("blocksRaycasts", blocksRaycasts);
    v.Field("ignoreParentGroups", ignoreParentGroups);
  }
  std::string DidLoadLayout() override;
};

}  // namespace kivo::ui
