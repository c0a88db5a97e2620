#pragma once
// Colliders: shapes on an object, attached to the nearest enabled Rigidbody2D on the object or
// above it, or static when there is none. They follow the object's scale (a circle by its
// larger axis) and a negative scale mirrors them. A collider rebuilt because its scale, flip
// or shape changed keeps its contacts: no exit and enter are delivered for it.
//
// Triggers report OnTriggerEnter2D/Exit2D and push nothing; other colliders report
// OnCollisionEnter2D/Exit2D. Each pair of colliders reports once, however many parts (a
// capsule has three) touch. Disabling a collider, deactivating or destroying its object
// delivers the exits of its contacts at once.
#include <string>
#include <vector>

#include "engine/runtime/component.h"
#include "engine/runtime/enum_names.h"
#include "engine/runtime/math.h"

class b2Fixture;

namespace kivo {

class PhysicsWorld;
class Rigidbody2D;

enum class CapsuleDirection2D { Vertical = 0, Horizontal = 1 };
KIVO_ENUM_NAMES(CapsuleDirection2D, Vertical, Horizontal)

// One part of a collider in the object's local space, before offset and scale.
struct ColliderPart {
  enum class Kind { Polygon, Circle, Edge } kind = Kind::Polygon;
  std::vector<Vec2> points;  // Polygon: corners; Edge: two ends; Circle: the centre
  float radius = 0;          // Circle: radius; Polygon and Edge: rounding
  friend bool operator==(const ColliderPart&, const ColliderPart&) = default;
};

class Collider2D : public Component {
 public:
  bool isTrigger = false;
  Vec2 offset;
  float friction = 0.4f;
  float bounciness = 0;

  Collider2D();
  ~Collider2D() override;
  void OnEnable() override;
  void OnDisable() override;

  // The body this collider moves with; null when static or not in the simulation.
  Rigidbody2D* attachedRigidbody() const;
  // Unique and rising with creation: contacts are delivered in this order.
  uint64_t serial() const { return serial_; }
  // Settings changed from code are picked up at the next step or query.
  void MarkChanged() { changed_ = true; }

  // The parts, in the object's local space (offset applied, scale not).
  virtual std::vector<ColliderPart> Parts() const = 0;

 protected:
  // Checks the common settings; shapes add their own.
  std::string CheckCommon() const;
  template <class V>
  void CommonFields(V& v) {
    v.Field("isTrigger", isTrigger);
    v.Field("offset", offset);
    v.Field("friction", friction);
    v.Field("bounciness", bounciness);
  }

 private:
  friend class PhysicsWorld;
  PhysicsWorld* physics_ = nullptr;
  uint64_t serial_;
  bool changed_ = true;
  std::vector<b2Fixture*> fixtures_;
  Rigidbody2D* body_ = nullptr;         // the body the fixtures are on (null: own static body)
  class b2Body* staticBody_ = nullptr;  // this collider's own body when there is no Rigidbody2D
  // What the fixtures were built from, to see scale, flip and shape changes.
  std::vector<ColliderPart> builtParts_;
  Vec2 builtScale_;
  Vec2 builtRelPosition_;
  float builtRelRotation_ = 0;
  bool builtTrigger_ = false;
  float builtFriction_ = 0, builtBounciness_ = 0;
};

class BoxCollider2D : public Collider2D {
  KIVO_COMPONENT(BoxCollider2D)
 public:
  Vec2 size{1, 1};
  float edgeRadius = 0;  // rounds the corners; the box grows by it

  template <class V>
  void Fields(V& v) {
    CommonFields(v);
    v.Field("size", size);
    v.Field("edgeRadius", edgeRadius);
  }
  std::string DidLoadLayout() override;
  std::vector<ColliderPart> Parts() const override;
};

class CircleCollider2D : public Collider2D {
  KIVO_COMPONENT(CircleCollider2D)
 public:
  float radius = 0.5f;

  template <class V>
  void Fields(V& v) {
    CommonFields(v);
    v.Field("radius", radius);
  }
  std::string DidLoadLayout() override;
  std::vector<ColliderPart> Parts() const override;
};

// A box with two half circles at its ends: size is the whole extent, the circles' diameter is
// the shorter side.
class CapsuleCollider2D : public Collider2D {
  KIVO_COMPONENT(CapsuleCollider2D)
 public:
  Vec2 size{0.5f, 1};
  CapsuleDirection2D direction = CapsuleDirection2D::Vertical;

  template <class V>
  void Fields(V& v) {
    CommonFields(v);
    v.Field("size", size);
    v.Field("direction", direction);
  }
  std::string DidLoadLayout() override;
  std::vector<ColliderPart> Parts() const override;
};

// A chain of segments through points (at least two).
class EdgeCollider2D : public Collider2D {
  KIVO_COMPONENT(EdgeCollider2D)
 public:
  std::vector<Vec2> points{{-0.5f, 0}, {0.5f, 0}};
  float edgeRadius = 0;

  template <class V>
  void Fields(V& v) {
    CommonFields(v);
    v.Field("points", points);
    v.Field("edgeRadius", edgeRadius);
  }
  std::string DidLoadLayout() override;
  std::vector<ColliderPart> Parts() const override;
};

}  // namespace kivo
