/*
 * Shows a balance change as a short-lived copy of a template label, which moves and fades out over
 * kDuration. AddAnimation and SubstractAnimation choose the template, the text and the offset of
 * the target, and Fly builds the copy and starts two tweens on it, one for position and one for
 * alpha. The copy is destroyed once both have completed. NoMoneyAnimation creates nothing and
 * shakes mainGo itself.
 */
#include "rooms/buy_coins_tickets_animation.h"

#include "core/text_join.h"
#include "engine/anim/tween_shortcuts.h"
#include "engine/runtime/log.h"
#include "engine/runtime/registry.h"
#include "engine/runtime/world.h"
#include "engine/ui/label.h"
#include "engine/ui/rect_transform.h"

namespace kivo {

KIVO_REGISTER_COMPONENT(BuyCoinsTicketsAnimation)

std::string BuyCoinsTicketsAnimation::DidLoadLayout() {
  // mainGo is required because both flights aim at its position; a template may be left out, and
  // its animation then does nothing.
  if (!mainGo) return "mainGo is not set";
  if (addGo && !addGo->GetComponent<ui::Label>()) return "addGo has no Label";
  if (substractGo && !substractGo->GetComponent<ui::Label>()) return "substractGo has no Label";
  return {};
}

void BuyCoinsTicketsAnimation::AddAnimation(int amount) {
  if (!addGo) return;
  Fly(*addGo, Join({"+", std::to_string(amount)}), {0, 0});
}

void BuyCoinsTicketsAnimation::SubstractAnimation(int amount) {
  if (!substractGo) return;
  // A spending of 50 arrives as -50, reads "-50" and ends at mainGo's position plus 100 in y,
  // while a gain of 50 reads "+50" and ends on mainGo itself.
  Fly(*substractGo, std::to_string(amount), {0, kSpendRise});
}

void BuyCoinsTicketsAnimation::NoMoneyAnimation() {
  if (!mainGo) return;
  anim::ShakeRotation(mainGo.Get(), kDuration, 90, 10, 360, true);
}

void BuyCoinsTicketsAnimation::Fly(Object& templateObject, std::string text, Vec2 rise) {
  auto* source = templateObject.GetComponent<ui::Label>();
  if (!source || !mainGo) return;
  // A copy of the template label at its place, under its parent, at scale 1.
  Object* clone = world().CreateObject(templateObject.name() + "(Clone)", templateObject.parent());
  if (auto* srcRect = templateObject.GetComponent<ui::RectTransform>()) {
    auto& rect = ui::RectOf(*clone);
    rect.anchorMin = srcRect->anchorMin;
    rect.anchorMax = srcRect->anchorMax;
    rect.pivot = srcRect->pivot;
    rect.anchoredPosition = srcRect->anchoredPosition;
    rect.sizeDelta = srcRect->sizeDelta;
  }
  auto* label = clone->AddComponent<ui::Label>();
  label->font = source->font;
  label->fontSize = source->fontSize;
  label->alignment = source->alignment;
  label->wrapping = source->wrapping;
  label->raycastTarget = false;
  label->color = source->color;
  // The fade starts from the label's current alpha, so a template kept transparent would otherwise
  // give an invisible copy.
  label->color.a = 1;
  label->text = std::move(text);
  clone->SetPosition(templateObject.Position());
  clone->SetRotation(templateObject.Rotation());
  clone->SetLocalScale({1, 1});
  clone->SetActive(true);

  Ref<Object> cloneRef(clone);
  // Both tweens get their own copy of finish, so the count sits behind a shared pointer: the first
  // completion makes it 1 and returns, the second makes it 2 and destroys the label.
  auto done = std::make_shared<int>(0);
  auto finish = [cloneRef, done] {
    if (++*done < 2 || !cloneRef) return;
    cloneRef->world().Destroy(cloneRef.Get());
  };
  Vec2 target = mainGo->Position() + rise;
  if (auto* rect = clone->GetComponent<ui::RectTransform>(); rect && clone->parent()) {
    // The rect layout places UI objects from their anchored position, so the flight moves
    // that: by the distance from the template to the target, in the parent's space.
    Vec2 delta = clone->parent()->WorldToLocal(target) - templateObject.localPosition();
    Ref<ui::RectTransform> rectRef(rect);
    anim::To(
        anim::TweenOwner(rect), [rectRef] { return rectRef ? rectRef->anchoredPosition : Vec2{}; },
        [rectRef](Vec2 p) {
          if (rectRef) rectRef->anchoredPosition = p;
        },
        rect->anchoredPosition + delta, kDuration)
        .OnComplete(finish);
  } else {
    anim::Move(clone, target, kDuration).OnComplete(finish);
  }
  Ref<ui::Label> labelRef(label);
  anim::Fade(
      anim::TweenOwner(label), [labelRef] { return labelRef ? Color(labelRef->color) : Color{}; },
      [labelRef](Color c) {
        if (labelRef) labelRef->color = c;
      },
      0, kDuration)
      .OnComplete(finish);
}

}  // namespace kivo
