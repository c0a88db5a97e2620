#pragma once
// A 2D rigid body on its object. Colliders on the object and its children (down to the next
// body) move with it; colliders with no body above them are static. The body's position is
// written back to the object after every fixed step, and an object moved by its transform or
// a tween is pushed into the body before the next one.
//
//   { "type": "Rigidbody2D", "mass": 250, "gravityScale": 3, "constraints": 4 }
//
// Box2D moves a body at most 2 units per 0.02 s step (100 units a second): give a body that
// takes large impulses a mass that keeps impulse / mass under that. Box2D makes no contact
// between two bodies that are not dynamic: a mover that must meet a static trigger or a wall
// is a dynamic body with gravity scale 0.
#include <string>
#include <string_view>
#include <utility>

#include "engine/runtime/component.h"
#include "engine/runtime/enum_names.h"
#include "engine/runtime/math.h"

class b2Body;

namespace kivo {

class PhysicsWorld;

enum class RigidbodyType2D { Dynamic = 0, Kinematic = 1, Static = 2 };
KIVO_ENUM_NAMES(RigidbodyType2D, Dynamic, Kinematic, Static)

// How AddForce acts: a force over the step (mass x acceleration) or an impulse at once
// (mass x velocity change).
enum class ForceMode2D { Force = 0, Impulse = 1 };
KIVO_ENUM_NAMES(ForceMode2D, Force, Impulse)

// Bits: motion the physics step may not change.
enum class RigidbodyConstraints2D {
  None = 0,
  FreezePositionX = 1,
  FreezePositionY = 2,
  FreezePosition = 3,
  FreezeRotation = 4,
  FreezeAll = 7,
};
KIVO_ENUM_NAMES(RigidbodyConstraints2D, None, FreezePositionX, FreezePositionY, FreezePosition,
                FreezeRotation, FreezeAll)

class Rigidbody2D : public Component {
  KIVO_COMPONENT(Rigidbody2D)
 public:
  // Settings; changes made from code take effect at the next step (or query).
  RigidbodyType2D bodyType = RigidbodyType2D::Dynamic;
  bool simulated = true;
  float mass = 1;
  float gravityScale = 1;
  float linearDrag = 0;
  float angularDrag = 0.05f;
  RigidbodyConstraints2D constraints = RigidbodyConstraints2D::None;

  template <class V>
  void Fields(V& v) {
    v.Field("bodyType", bodyType);
    v.Field("simulated", simulated);
    v.Field("mass", mass);
    v.Field("gravityScale", gravityScale);
    v.Field("linearDrag", linearDrag);
    v.Field("angularDrag", angularDrag);
    v.Field("constraints", constraints);
  }

  Rigidbody2D();
  ~Rigidbody2D() override;
  std::string DidLoadLayout() override;
  void OnEnable() override;
  void OnDisable() override;

  Vec2 velocity() const;
  void SetVelocity(Vec2 v);
  float angularVelocity() const;  // degrees per second
  void SetAngularVelocity(float degreesPerSecond);
  void AddForce(Vec2 force, ForceMode2D mode = ForceMode2D::Force);
  // The body's position now (the object's, before the body exists).
  Vec2 position() const;
  bool HasConstraint(RigidbodyConstraints2D c) const {
    return (static_cast<int>(constraints) & static_cast<int>(c)) == static_cast<int>(c);
  }

 private:
  friend class PhysicsWorld;
  PhysicsWorld* physics_ = nullptr;
  b2Body* body_ = nullptr;
  // What was last written into or read from the body, to see moves made by the transform.
  Vec2 syncedPosition_;
  float syncedRotation_ = 0;
  // Settings as last applied to the body.
  RigidbodyType2D appliedType_ = RigidbodyType2D::Dynamic;
  int appliedConstraints_ = -1;
  float appliedMass_ = -1;
  bool massDirty_ = true;
  // Velocity and forces given before the body exists.
  Vec2 pendingVelocity_;
  float pendingAngular_ = 0;
};

}  // namespace kivo
