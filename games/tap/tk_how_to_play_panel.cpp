/*
 * Steps through page objects, with currentIndex marking the active one. DidLoadLayout rejects
 * empty references, so the other methods use entries unchecked; an empty list is accepted and
 * shows nothing.
 */
#include "games/tap/tk_how_to_play_panel.h"

#include "engine/runtime/object.h"
#include "engine/runtime/registry.h"

namespace kivo {

KIVO_REGISTER_COMPONENT(TKHowToPlayPanel)

std::string TKHowToPlayPanel::DidLoadLayout() {
  for (auto& i : images)
    if (!i) return "a how-to-play page reference names no object";
  return {};
}

void TKHowToPlayPanel::OnEnable() {
  for (auto& i : images) i->SetActive(false);
  currentIndex = 0;
  if (!images.empty()) images.front()->SetActive(true);
}

void TKHowToPlayPanel::NextImage() {
  if (images.empty()) return;
  images[static_cast<size_t>(currentIndex)]->SetActive(false);
  // Three pages give 0, 1, 2, then 0 again.
  currentIndex = (currentIndex + 1) % static_cast<int>(images.size());
  images[static_cast<size_t>(currentIndex)]->SetActive(true);
}

}  // namespace kivo
