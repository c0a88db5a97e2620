#pragma once
// What a trigger or collision hook receives: the other side of the contact, as seen from the
// component's own object. Pointers are valid during the call only; keep a Ref to hold on.
#include "engine/runtime/math.h"

namespace kivo {

class Collider2D;
class Object;
class Rigidbody2D;

struct Contact2D {
  Collider2D* collider = nullptr;       // the other collider
  Collider2D* otherCollider = nullptr;  // this side's collider
  Object* object = nullptr;             // the other collider's object
  Rigidbody2D* rigidbody = nullptr;     // the other collider's body; null for a static collider
  // Collisions, on enter: where they touched and the normal from this side to the other.
  Vec2 point;
  Vec2 normal;
  // The other body's velocity minus this side's, when the contact began or ended.
  Vec2 relativeVelocity;
};

}  // namespace kivo
