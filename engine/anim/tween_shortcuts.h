#pragma once
// Ready-made tweens: moves, rotations, scales, fades and shakes of objects, and tweens of any
// float, Vec2 or Color through a getter and a setter (a UI element's anchored position, a
// label's colour, a canvas group's alpha).
//
// Each takes an owner: the target the tween is tied to (an object or a component; the tween
// stops silently when it is destroyed and anim::Kill(target) finds it), or just a world for a
// tween tied to nothing. A null target gives an empty handle and a warning.
//
// Defaults: ease OutQuad; shakes Linear, so vibrato is swings per second. Rotations are plain
// angles in degrees: rotating from 0 to 200 turns 200 degrees, not the short way round.
#include <functional>
#include <memory>

#include "engine/anim/tween.h"
#include "engine/runtime/math.h"

namespace kivo::anim {

// Who a tween belongs to: a world, or a target in one.
struct TweenOwner {
  TweenOwner(World& world) : world(&world) {}
  TweenOwner(const Object& target);
  TweenOwner(const Object* target);
  TweenOwner(const Component& target);
  TweenOwner(const Component* target);
  World* world = nullptr;
  bool hasTarget = false;
  std::weak_ptr<LifeToken> life;
};

// Transform of an object.
Tween Move(Object* target, Vec2 end, float duration);  // world position
Tween MoveX(Object* target, float x, float duration);
Tween MoveY(Object* target, float y, float duration);
Tween LocalMove(Object* target, Vec2 end, float duration);
Tween LocalMoveX(Object* target, float x, float duration);
Tween LocalMoveY(Object* target, float y, float duration);
Tween Rotate(Object* target, float degrees, float duration);  // world rotation
Tween LocalRotate(Object* target, float degrees, float duration);
Tween Scale(Object* target, Vec2 end, float duration);  // local scale
Tween Scale(Object* target, float end, float duration);

// Shakes around the value at the start; the value is back there at the end.
Tween ShakePosition(Object* target, float duration, float strength = 1, int vibrato = 10,
                    float randomness = 90, bool snapping = false, bool fadeOut = true);
Tween ShakeRotation(Object* target, float duration, float strength = 90, int vibrato = 10,
                    float randomness = 90, bool fadeOut = true);
Tween Shake(TweenOwner owner, std::function<Vec2()> getter, std::function<void(Vec2)> setter,
            float duration, float strength = 1, int vibrato = 10, float randomness = 90,
            bool snapping = false, bool fadeOut = true);
Tween Shake(TweenOwner owner, std::function<float()> getter, std::function<void(float)> setter,
            float duration, float strength = 1, int vibrato = 10, float randomness = 90,
            bool snapping = false, bool fadeOut = true);

// Any value.
Tween To(TweenOwner owner, std::function<float()> getter, std::function<void(float)> setter,
         float end, float duration);
Tween To(TweenOwner owner, std::function<Vec2()> getter, std::function<void(Vec2)> setter, Vec2 end,
         float duration);
Tween To(TweenOwner owner, std::function<Color()> getter, std::function<void(Color)> setter,
         Color end, float duration);

// A colour's alpha (the other channels are left as they are at each step), or an alpha that is
// a plain number (a canvas group's).
Tween Fade(TweenOwner owner, std::function<Color()> getter, std::function<void(Color)> setter,
           float alpha, float duration);
Tween Fade(TweenOwner owner, std::function<float()> getter, std::function<void(float)> setter,
           float alpha, float duration);

}  // namespace kivo::anim
