/*
 * Slides a menu over the canvas and back out, mirrored for right-to-left languages. Enabling the
 * component finds the canvas and waits for a scene-loaded event, which then connects the open and
 * close buttons. Opening moves the menu's x position to 0; closing moves it away and deactivates
 * the menu at the end of the slide. The two share the closing_ handle, through which opening
 * cancels a hide that is still pending.
 */
#include "core/animation_manager.h"

#include "engine/anim/tween_shortcuts.h"
#include "engine/runtime/registry.h"
#include "engine/runtime/world.h"
#include "engine/text/localization.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"

namespace kivo {

KIVO_REGISTER_COMPONENT(AnimationManager)

std::string AnimationManager::DidLoadLayout() {
  // A returned text reports a layout error and an empty one means success. A time of zero is
  // accepted, and the buttons may be absent.
  if (!burgerMenu) return "burgerMenu: the menu object is required";
  if (burgerMenuAnimationTime < 0) return "burgerMenuAnimationTime must not be negative";
  return {};
}

// The sign that mirrors the slide; with no locale selected it counts as left to right. It is read
// at each call, so a language change takes effect at the next slide.
float AnimationManager::Side() {
  const text::Locale* l = text::Localization::Shared().Selected();
  return l && l->rightToLeft ? 1.f : -1.f;
}

void AnimationManager::OnEnable() {
  if (auto* c = world().FindObjectOfType<ui::Canvas>()) canvas.Reset(&c->object());
  // Enabling can happen repeatedly: the canvas is looked up each time, but the listener is added
  // once. Zero means none is registered.
  if (sceneListener_) return;
  Ref<AnimationManager> self(this);
  sceneListener_ = world().AddSceneLoadedListener([self](const std::string&) {
    if (self) self->BindButtons();
  });
}

void AnimationManager::OnDestroy() {
  if (sceneListener_) world().RemoveSceneLoadedListener(sceneListener_);
  sceneListener_ = 0;
}

void AnimationManager::BindButtons() {
  // Later scene loads call this again; a second set of listeners would run each click's action
  // twice.
  if (bound_) return;
  bound_ = true;
  Ref<AnimationManager> self(this);
  if (burgerButton)
    burgerButton->onClick.AddListener([self] {
      if (self) self->OpenBurgerMenu();
    });
  if (closeButton)
    closeButton->onClick.AddListener([self] {
      if (self) self->CloseBurgerMenu();
    });
}

void AnimationManager::OpenBurgerMenu() {
  Object* menu = burgerMenu.Get();
  if (!menu) return;
  // Opening while the menu slides out must not let that slide hide it afterwards.
  closing_.Kill();
  if (canvas && menu->parent() != canvas.Get()) menu->SetParent(canvas.Get());
  auto& rect = ui::RectOf(*menu);
  bool wasHidden = !menu->activeSelf();
  rect.anchorMin = {0, 0};
  rect.anchorMax = {1, 1};
  rect.sizeDelta = {0, 0};
  // Only a hidden menu is put at the closed position. One caught while sliding out turns back from
  // where it is, without a jump.
  if (wasHidden) rect.anchoredPosition = {-Side() * kClosedX, 0};
  menu->SetAsLastSibling();
  ui::RectTransform* r = &rect;
  auto getX = [r] { return r->anchoredPosition.x; };
  auto setX = [r](float x) { r->anchoredPosition.x = x; };
  // Two moves at once: the later one governs, so the menu slides to 0.
  anim::To(anim::TweenOwner(rect), getX, setX, -Side() * kFarOut, burgerMenuAnimationTime);
  anim::To(anim::TweenOwner(rect), getX, setX, 0.f, burgerMenuAnimationTime);
  menu->SetActive(true);
}

void AnimationManager::CloseBurgerMenu() {
  Object* menu = burgerMenu.Get();
  if (!menu) return;
  auto& rect = ui::RectOf(*menu);
  // Stops any opening slide first, as it would compete for the same x position.
  anim::Kill(rect);
  ui::RectTransform* r = &rect;
  Ref<Object> target(menu);
  closing_ =
      anim::To(
          anim::TweenOwner(rect), [r] { return r->anchoredPosition.x; },
          [r](float x) { r->anchoredPosition.x = x; }, -Side() * kClosedX, burgerMenuAnimationTime)
          .OnComplete([target] {
            if (target) target->SetActive(false);
          });
}

}  // namespace kivo
