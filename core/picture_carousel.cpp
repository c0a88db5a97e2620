/*
 * Holds the pictures that can be shown in one list and an endless task that steps an index through
 * it. UpdatePictures rebuilds the list and may run again later, keeping the picture on show
 * current. After each wait the task reads list and index afresh, so pictures that come late join
 * without a restart.
 */
#include "core/picture_carousel.h"

#include "engine/runtime/log.h"
#include "engine/runtime/registry.h"
#include "engine/ui/image.h"

namespace kivo {

KIVO_REGISTER_COMPONENT(PictureCarousel)

std::string PictureCarousel::DidLoadLayout() {
  if (timeBetwweenImages <= 0) return "timeBetwweenImages must be above 0";
  if (currentIndex < 0) return "currentIndex must be 0 or more";
  return {};
}

void PictureCarousel::Start() {
  UpdatePictures();
  // Downloaded pictures may still come: the rotation waits for them.
  if (pictures.empty()) log::Info("No Image components found in children yet.");
  StartTask(ShowNextPictureAutomatically());
}

void PictureCarousel::UpdatePictures() {
  // The picture on show stays on show when others join.
  ui::Image* shown = Shown();
  pictures.clear();
  for (ui::Image* image : object().GetComponentsInChildren<ui::Image>(true)) {
    if (image->sprite) {
      // The index counts accepted pictures, not children: if the first child has no sprite and the
      // third is the one shown, the size here is 1, so the index becomes 1.
      if (image == shown) currentIndex = static_cast<int>(pictures.size());
      pictures.emplace_back(image);
    } else {
      image->SetEnabled(false);
    }
  }
  if (pictures.empty()) return;
  if (currentIndex >= static_cast<int>(pictures.size())) currentIndex = 0;
  ShowOnly(currentIndex);
}

ui::Image* PictureCarousel::Shown() const {
  if (currentIndex < 0 || currentIndex >= static_cast<int>(pictures.size())) return nullptr;
  return pictures[static_cast<size_t>(currentIndex)].Get();
}

void PictureCarousel::ShowOnly(int index) {
  for (size_t i = 0; i < pictures.size(); ++i)
    if (pictures[i]) pictures[i]->SetEnabled(static_cast<int>(i) == index);
}

Task<> PictureCarousel::ShowNextPictureAutomatically() {
  while (true) {
    co_await WaitSeconds{timeBetwweenImages};
    if (pictures.empty()) continue;
    // With three pictures, index 2 goes to (2 + 1) % 3 = 0. The empty check above keeps the
    // divisor from being zero.
    currentIndex = (currentIndex + 1) % static_cast<int>(pictures.size());
    ShowOnly(currentIndex);
  }
}

}  // namespace kivo
