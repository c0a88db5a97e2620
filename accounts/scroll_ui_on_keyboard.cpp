/*
 * Slides one container between a fixed raised height and the height it had at start, through a
 * single tween that both directions share. Start has to run before a move down, since it records
 * the height to return to.
 */
#include "accounts/scroll_ui_on_keyboard.h"

#include "engine/anim/tween_shortcuts.h"
#include "engine/runtime/log.h"
#include "engine/runtime/registry.h"
#include "engine/ui/rect_transform.h"

namespace kivo {

KIVO_REGISTER_COMPONENT(ScrollUIOnKeyboard)

std::string ScrollUIOnKeyboard::DidLoadLayout() {
  if (!containerRect) return "containerRect is required";
  return {};
}

void ScrollUIOnKeyboard::Start() {
  if (auto* rt = containerRect.Get()) startPosition = rt->anchoredPosition;
}

void ScrollUIOnKeyboard::MoveContainerUp() {
  MoveTo(kRaisedHeight);
}

void ScrollUIOnKeyboard::MoveContainerDown() {
  MoveTo(startPosition.y);
}

void ScrollUIOnKeyboard::MoveTo(float height) {
  ui::RectTransform* rt = containerRect.Get();
  if (!rt) {
    log::Warning("ScrollUIOnKeyboard has no container to move.");
    return;
  }
  // A field left for another one reverses the slide from where it is.
  move_.Kill();
  // The callbacks run on after this call returns, so they hold a Ref and test it before each use.
  Ref<ui::RectTransform> target(rt);
  move_ =
      anim::To(
          anim::TweenOwner(*rt), [target] { return target ? target->anchoredPosition.y : 0.0f; },
          [target](float y) {
            if (target) target->anchoredPosition.y = y;
          },
          height, kDuration)
          .SetEase(anim::Ease::Linear);
}

}  // namespace kivo
