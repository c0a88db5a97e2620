/*
 * Builds tweens out of getter and setter callbacks and hands them to the tweener of the owner's
 * world. A shortcut wraps a property of an object, or takes the caller's own callbacks, and passes
 * them to Value for a change towards an end value or to MakeShake for a shake. Both finish in
 * Launch, which refuses an owner without a world, fills in duration and target, and adds the
 * tween. The object shortcuts turn their pointer into a TweenOwner on the way, so a null object is
 * caught there too.
 */
#include "engine/anim/tween_shortcuts.h"

#include "engine/runtime/log.h"
#include "engine/runtime/object.h"
#include "engine/runtime/world.h"

namespace kivo::anim {

TweenOwner::TweenOwner(const Object& target)
    : world(&target.world()), hasTarget(true), life(target.Life().Token()) {}
// A null pointer leaves the defaults in place: no world and no target. The missing world is what
// Launch tests for, so the shortcuts need no null check of their own.
TweenOwner::TweenOwner(const Object* target) {
  if (target) *this = TweenOwner(*target);
}
TweenOwner::TweenOwner(const Component& target)
    : world(&target.world()), hasTarget(true), life(target.Life().Token()) {}
TweenOwner::TweenOwner(const Component* target) {
  if (target) *this = TweenOwner(*target);
}

namespace {

// The core may be null only when the owner has no world, because the early return comes before the
// core is touched.
Tween Launch(const TweenOwner& owner, std::shared_ptr<TweenCore> core, float duration) {
  if (!owner.world) {
    log::Warning("A tween was asked for a missing target; nothing moves.");
    return {};
  }
  // A negative duration counts as 0: asking for -2 seconds is the same as asking for 0.
  core->duration = std::max(0.0f, duration);
  // An expired life token looks the same as one that was never set, so this flag is needed to tell
  // a tween whose target has died from one tied to nothing. The token is a weak reference and does
  // not keep the target alive.
  core->hasTarget = owner.hasTarget;
  core->target = owner.life;
  return Tweener::Of(*owner.world).Add(std::move(core));
}

template <class T>
Tween Value(const TweenOwner& owner, std::function<T()> getter, std::function<void(T)> setter,
            T end, float duration) {
  return Launch(owner, std::make_shared<ValueTween<T>>(std::move(getter), std::move(setter), end),
                duration);
}

template <class T>
Tween MakeShake(const TweenOwner& owner, std::function<T()> getter, std::function<void(T)> setter,
                float duration, typename ShakeTween<T>::Settings settings) {
  // The random source below is taken from the world's tweener, so a missing world has to be
  // handled before it is dereferenced. Launch then gives the warning and the empty handle.
  if (!owner.world) return Launch(owner, nullptr, duration);
  auto core = std::make_shared<ShakeTween<T>>(std::move(getter), std::move(setter), settings,
                                              Tweener::Of(*owner.world).random());
  core->ease = Ease::Linear;
  return Launch(owner, std::move(core), duration);
}

}  // namespace

// The callbacks hold the raw pointer and dereference it only when called, so building them for a
// null object is harmless. Later calls rely on the tween stopping when the object's life ends.
Tween Move(Object* o, Vec2 end, float duration) {
  return Value<Vec2>(
      o, [o] { return o->Position(); }, [o](Vec2 v) { o->SetPosition(v); }, end, duration);
}
Tween MoveX(Object* o, float x, float duration) {
  return Value<float>(
      o, [o] { return o->Position().x; },
      [o](float v) {
        // The other axis is read again at each step rather than remembered from the start. If y
        // becomes 5 during a MoveX, the next step writes {v, 5}, so MoveX and MoveY can run on one
        // object together.
        o->SetPosition({v, o->Position().y});
      },
      x, duration);
}
Tween MoveY(Object* o, float y, float duration) {
  return Value<float>(
      o, [o] { return o->Position().y; },
      [o](float v) {
        o->SetPosition({o->Position().x, v});
      },
      y, duration);
}
Tween LocalMove(Object* o, Vec2 end, float duration) {
  return Value<Vec2>(
      o, [o] { return o->localPosition(); }, [o](Vec2 v) { o->SetLocalPosition(v); }, end,
      duration);
}
Tween LocalMoveX(Object* o, float x, float duration) {
  return Value<float>(
      o, [o] { return o->localPosition().x; },
      [o](float v) {
        o->SetLocalPosition({v, o->localPosition().y});
      },
      x, duration);
}
Tween LocalMoveY(Object* o, float y, float duration) {
  return Value<float>(
      o, [o] { return o->localPosition().y; },
      [o](float v) {
        o->SetLocalPosition({o->localPosition().x, v});
      },
      y, duration);
}
// The angle is tweened as a plain number: from 350 to 10 it falls by 340. To go 20 degrees forward
// instead, pass 370.
Tween Rotate(Object* o, float degrees, float duration) {
  return Value<float>(
      o, [o] { return o->Rotation(); }, [o](float v) { o->SetRotation(v); }, degrees, duration);
}
Tween LocalRotate(Object* o, float degrees, float duration) {
  return Value<float>(
      o, [o] { return o->localRotation(); }, [o](float v) { o->SetLocalRotation(v); }, degrees,
      duration);
}
Tween Scale(Object* o, Vec2 end, float duration) {
  return Value<Vec2>(
      o, [o] { return o->localScale(); }, [o](Vec2 v) { o->SetLocalScale(v); }, end, duration);
}
// Both axes end at the same number, so proportions are not kept: {2, 1} scaled to 3 ends at {3,
// 3}.
Tween Scale(Object* o, float end, float duration) {
  return Scale(o, Vec2{end, end}, duration);
}

Tween ShakePosition(Object* o, float duration, float strength, int vibrato, float randomness,
                    bool snapping, bool fadeOut) {
  // The settings are filled by position, so the order here must match the fields of ShakeTween's
  // Settings.
  return MakeShake<Vec2>(
      o, [o] { return o->localPosition(); }, [o](Vec2 v) { o->SetLocalPosition(v); }, duration,
      {strength, vibrato, randomness, snapping, fadeOut});
}
Tween ShakeRotation(Object* o, float duration, float strength, int vibrato, float randomness,
                    bool fadeOut) {
  return MakeShake<float>(
      o, [o] { return o->localRotation(); }, [o](float v) { o->SetLocalRotation(v); }, duration,
      {strength, vibrato, randomness, false, fadeOut});
}
Tween Shake(TweenOwner owner, std::function<Vec2()> getter, std::function<void(Vec2)> setter,
            float duration, float strength, int vibrato, float randomness, bool snapping,
            bool fadeOut) {
  return MakeShake<Vec2>(owner, std::move(getter), std::move(setter), duration,
                         {strength, vibrato, randomness, snapping, fadeOut});
}
Tween Shake(TweenOwner owner, std::function<float()> getter, std::function<void(float)> setter,
            float duration, float strength, int vibrato, float randomness, bool snapping,
            bool fadeOut) {
  return MakeShake<float>(owner, std::move(getter), std::move(setter), duration,
                          {strength, vibrato, randomness, snapping, fadeOut});
}

// The callbacks must stay callable for as long as the tween runs. With a bare world as owner, no
// target's death ends it early.
Tween To(TweenOwner owner, std::function<float()> getter, std::function<void(float)> setter,
         float end, float duration) {
  return Value<float>(owner, std::move(getter), std::move(setter), end, duration);
}
Tween To(TweenOwner owner, std::function<Vec2()> getter, std::function<void(Vec2)> setter, Vec2 end,
         float duration) {
  return Value<Vec2>(owner, std::move(getter), std::move(setter), end, duration);
}
Tween To(TweenOwner owner, std::function<Color()> getter, std::function<void(Color)> setter,
         Color end, float duration) {
  return Value<Color>(owner, std::move(getter), std::move(setter), end, duration);
}

Tween Fade(TweenOwner owner, std::function<Color()> getter, std::function<void(Color)> setter,
           float alpha, float duration) {
  // Only the alpha is tweened, as a float. The getter is copied into both callbacks because the
  // setter also needs it to fetch the rest of the colour; moving it into one would leave the other
  // empty.
  return Value<float>(
      owner, [getter] { return getter().a; },
      [getter, setter](float a) {
        Color c = getter();
        c.a = a;
        setter(c);
      },
      alpha, duration);
}
Tween Fade(TweenOwner owner, std::function<float()> getter, std::function<void(float)> setter,
           float alpha, float duration) {
  return Value<float>(owner, std::move(getter), std::move(setter), alpha, duration);
}

}  // namespace kivo::anim
