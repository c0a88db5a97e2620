/*
 * Checks collider settings loaded from a layout and turns each shape into polygon, circle and edge
 * parts. DidLoadLayout runs CheckCommon first, then the shape's own tests, and answers with an
 * error text or an empty string. Enabling registers the collider with its world's PhysicsWorld,
 * which calls Parts during its sync and builds fixtures from the result; disabling or destroying
 * takes it out again. Parts come with the offset applied; PhysicsWorld adds the scale.
 */
#include "engine/physics/collider2d.h"

#include <atomic>
#include <cmath>

#include "engine/physics/physics_world.h"
#include "engine/runtime/object.h"
#include "engine/runtime/registry.h"

namespace kivo {

KIVO_REGISTER_COMPONENT(BoxCollider2D)
KIVO_REGISTER_COMPONENT(CircleCollider2D)
KIVO_REGISTER_COMPONENT(CapsuleCollider2D)
KIVO_REGISTER_COMPONENT(EdgeCollider2D)

namespace {
// Starts at 1 and is never reset, so PhysicsWorld can use a serial both to sort colliders and to
// key their pairs.
std::atomic<uint64_t> gNextSerial{1};

bool Positive(Vec2 v) {
  return v.x > 0 && v.y > 0 && std::isfinite(v.x) && std::isfinite(v.y);
}

ColliderPart Box(Vec2 centre, Vec2 half, float radius = 0) {
  ColliderPart p;
  p.kind = ColliderPart::Kind::Polygon;
  p.points = {centre + Vec2{-half.x, -half.y}, centre + Vec2{half.x, -half.y},
              centre + Vec2{half.x, half.y}, centre + Vec2{-half.x, half.y}};
  p.radius = radius;
  return p;
}

ColliderPart Circle(Vec2 centre, float radius) {
  ColliderPart p;
  p.kind = ColliderPart::Kind::Circle;
  p.points = {centre};
  p.radius = radius;
  return p;
}
}  // namespace

Collider2D::Collider2D() : serial_(gNextSerial++) {}

Collider2D::~Collider2D() {
  // physics_ is null once OnDisable has run or the PhysicsWorld is gone, so this acts just on a
  // collider that goes while still registered; true means silent, so no exit hooks run during
  // destruction.
  if (physics_) physics_->RemoveCollider(*this, true);
}

void Collider2D::OnEnable() {
  PhysicsWorld::Of(world()).AddCollider(*this);
}

void Collider2D::OnDisable() {
  if (physics_) physics_->RemoveCollider(*this, false);
  physics_ = nullptr;
}

Rigidbody2D* Collider2D::attachedRigidbody() const {
  return body_;
}

std::string Collider2D::CheckCommon() const {
  // The tests are negated comparisons so that NaN, which fails them, is refused too.
  if (!(friction >= 0) || !std::isfinite(friction)) return "friction must be 0 or more";
  if (!(bounciness >= 0 && bounciness <= 1)) return "bounciness must be from 0 to 1";
  if (!std::isfinite(offset.x) || !std::isfinite(offset.y)) return "offset must be numbers";
  return {};
}

std::string BoxCollider2D::DidLoadLayout() {
  if (auto e = CheckCommon(); !e.empty()) return e;
  if (!Positive(size)) return "size must be above 0 on both axes";
  if (!(edgeRadius >= 0)) return "edgeRadius must be 0 or more";
  return {};
}

std::vector<ColliderPart> BoxCollider2D::Parts() const {
  // The rounding is added around the box, as edgeRadius promises.
  Vec2 half{std::max(size.x * 0.5f, 0.0f), std::max(size.y * 0.5f, 0.0f)};
  return {Box(offset, half, edgeRadius)};
}

std::string CircleCollider2D::DidLoadLayout() {
  if (auto e = CheckCommon(); !e.empty()) return e;
  if (!(radius > 0) || !std::isfinite(radius)) return "radius must be above 0";
  return {};
}

std::vector<ColliderPart> CircleCollider2D::Parts() const {
  return {Circle(offset, radius)};
}

std::string CapsuleCollider2D::DidLoadLayout() {
  if (auto e = CheckCommon(); !e.empty()) return e;
  if (!Positive(size)) return "size must be above 0 on both axes";
  int d = static_cast<int>(direction);
  if (d < 0 || d > 1) return "direction must be Vertical or Horizontal";
  return {};
}

std::vector<ColliderPart> CapsuleCollider2D::Parts() const {
  bool vertical = direction == CapsuleDirection2D::Vertical;
  float across = vertical ? size.x : size.y;
  float along = vertical ? size.y : size.x;
  float r = across * 0.5f;
  float core = std::max(along - across, 0.0f);  // the straight part between the two caps
  // With the default size of 0.5 by 1, vertical, r is 0.25 and core 0.5: a box 0.5 by 0.5 with
  // circles centred 0.25 above and below the offset. When the length does not exceed the width,
  // one circle does, and a box without height is avoided.
  if (core <= 1e-4f) return {Circle(offset, r)};
  Vec2 axis = vertical ? Vec2{0, core * 0.5f} : Vec2{core * 0.5f, 0};
  Vec2 half = vertical ? Vec2{r, core * 0.5f} : Vec2{core * 0.5f, r};
  return {Box(offset, half), Circle(offset + axis, r), Circle(offset - axis, r)};
}

std::string EdgeCollider2D::DidLoadLayout() {
  if (auto e = CheckCommon(); !e.empty()) return e;
  if (points.size() < 2) return "points needs at least two points";
  if (!(edgeRadius >= 0)) return "edgeRadius must be 0 or more";
  return {};
}

std::vector<ColliderPart> EdgeCollider2D::Parts() const {
  std::vector<ColliderPart> out;
  for (size_t i = 0; i + 1 < points.size(); ++i) {
    ColliderPart p;
    p.kind = ColliderPart::Kind::Edge;
    p.points = {points[i] + offset, points[i + 1] + offset};
    p.radius = edgeRadius;
    out.push_back(std::move(p));
  }
  return out;
}

}  // namespace kivo
