#include "games/quiz/rotate_animation.h"

#include "engine/anim/tween_shortcuts.h"
#include "engine/runtime/object.h"
#include "engine/runtime/registry.h"

namespace kivo {

KIVO_REGISTER_COMPONENT(RotateAnimation)

namespace {

constexpr float kFlyOutSeconds = 2;

}  // namespace

void RotateAnimation::Awake() {
  rect_ = object().GetComponent<ui::RectTransform>();
  image_ = object().GetComponent<ui::Image>();
  if (rect_) laidOut_.anchored = rect_->anchoredPosition;
  laidOut_.scale = object().localScale();
  laidOut_.rotation = object().localRotation();
  if (image_) laidOut_.color = image_->color;
}

void RotateAnimation::Restore() {
  anim::Kill(object());
  flying_ = false;
  if (rect_) rect_->anchoredPosition = laidOut_.anchored;
  object().SetLocalScale(laidOut_.scale);
  object().SetLocalRotation(laidOut_.rotation);
  if (image_) image_->color = laidOut_.color;
}

Vec2 RotateAnimation::AnchoredAt(const Object& target) const {
  const Object* parent = object().parent();
  if (!rect_ || !parent) return laidOut_.anchored;
  const Vec2 here = parent->WorldToLocal(object().Position());
  const Vec2 there = parent->WorldToLocal(target.Position());
  return rect_->anchoredPosition + (there - here);
}

void RotateAnimation::OnEnable() {
  Object* self = &object();
  auto getAnchored = [r = rect_] { return r->anchoredPosition; };
  auto setAnchored = [r = rect_](Vec2 p) { r->anchoredPosition = p; };
  if (ChangeQuestion) {
    anim::LocalRotate(self, laidOut_.rotation + 200, 1.5f).OnComplete([self] {
      self->SetActive(false);  // OnDisable turns it back
    });
  }
  if (DoubleScore) {
    anim::Scale(self, self->localScale() * (1.0f / 15), 0.2f);
    if (rect_ && ScoreMoveToPosition)
      anim::To(*self, getAnchored, setAnchored, AnchoredAt(*ScoreMoveToPosition), 0.2f);
  }
  if (FreezeTime && image_) {
    auto getColor = [i = image_]() -> Color { return i->color; };
    auto setColor = [i = image_](Color c) { i->color = c; };
    auto seq = anim::NewSequence(world());
    seq.Append(anim::Fade(*self, getColor, setColor, 1, 6))
        .Append(anim::Fade(*self, getColor, setColor, 0, 6))
        .AppendCallback([self] { self->SetActive(false); });
    seq.SetTarget(*self);
  }
  if (BoostTime && rect_ && BoostTimePosition) {
    const Vec2 to = AnchoredAt(*BoostTimePosition);
    anim::Scale(self, self->localScale() * (1.0f / 3), 0.5f);
    auto seq = anim::NewSequence(world());
    seq.Append(anim::To(*self, getAnchored, setAnchored, to, 0.5f))
        .Append(anim::To(*self, getAnchored, setAnchored, to, 9.5f))
        .AppendCallback([self] { self->SetActive(false); });
    seq.SetTarget(*self);
  }
  if (SecondChance && rect_ && SecondChanceMoveToPosition)
    anim::To(*self, getAnchored, setAnchored, AnchoredAt(*SecondChanceMoveToPosition), 1);
}

void RotateAnimation::OnDisable() {
  Restore();
}

void RotateAnimation::FlyOut(States direction, std::function<void()> done) {
  if (!FiftyFifty || !rect_ || direction == States::Disabled) {
    if (done) done();
    return;
  }
  anim::Kill(object());  // a shake in progress would put it back where it started
  rect_->anchoredPosition = laidOut_.anchored;
  // Out of its parent's rect the way it faces: the buttons sit in a column on the centre
  // line, where a multiple of their own offset would not move them.
  const Object* parent = object().parent();
  const auto* parentRect = parent ? parent->GetComponent<ui::RectTransform>() : nullptr;
  const Vec2 span = parentRect ? parentRect->size() : Vec2{1440, 2560};
  Vec2 to = laidOut_.anchored;
  switch (direction) {
    case States::Left:
      to.x -= span.x;
      break;
    case States::Right:
      to.x += span.x;
      break;
    case States::Up:
      to.y += span.y;
      break;
    case States::Down:
      to.y -= span.y;
      break;
    case States::Disabled:
      break;
  }
  flying_ = true;
  Object* self = &object();
  anim::To(
      *self, [r = rect_] { return r->anchoredPosition; },
      [r = rect_](Vec2 p) { r->anchoredPosition = p; }, to, kFlyOutSeconds)
      .SetEase(anim::Ease::InQuad)
      .OnComplete([this, done = std::move(done)] {
        flying_ = false;
        if (done) done();
        if (rect_) rect_->anchoredPosition = laidOut_.anchored;
      });
}

void RotateAnimation::DoShake() {
  if (!rect_ || flying_) return;
  anim::Shake(
      object(), [r = rect_] { return r->anchoredPosition; },
      [r = rect_](Vec2 p) { r->anchoredPosition = p; }, 0.8f, 20, 20, 180, false, true);
}

}  // namespace kivo
