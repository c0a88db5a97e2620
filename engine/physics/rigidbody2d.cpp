/*
 * Keeps a body's settings and motion usable whether or not its Box2D body exists. While body_ is
 * null, velocities and impulses collect in the pending fields and the position comes from the
 * object; once it is set, calls go straight to Box2D. Enabling joins the PhysicsWorld and
 * disabling leaves it, and as a friend that class can reach the private pointers these methods
 * test.
 */
#include "engine/physics/rigidbody2d.h"

#include <box2d/box2d.h>

#include <cmath>

#include "engine/physics/physics_world.h"
#include "engine/runtime/object.h"
#include "engine/runtime/registry.h"

namespace kivo {

KIVO_REGISTER_COMPONENT(Rigidbody2D)

Rigidbody2D::Rigidbody2D() = default;

Rigidbody2D::~Rigidbody2D() {
  if (physics_ && body_) physics_->RemoveBody(*this, true);
}

std::string Rigidbody2D::DidLoadLayout() {
  // Written as !(mass > 0) so that NaN is refused too; mass <= 0 would let it through.
  if (!(mass > 0) || !std::isfinite(mass)) return "mass must be above 0";
  if (!std::isfinite(gravityScale)) return "gravityScale must be a number";
  if (!(linearDrag >= 0) || !(angularDrag >= 0))
    return "linearDrag and angularDrag must be 0 or more";
  // Any bit mix from 0 to 7 passes, so 5 (FreezePositionX with FreezeRotation) is valid though the
  // enum has no name for it.
  int c = static_cast<int>(constraints);
  if (c < 0 || c > 7)
    return "constraints must be one of None, FreezePositionX, FreezePositionY, "
           "FreezePosition, FreezeRotation, FreezeAll";
  int t = static_cast<int>(bodyType);
  if (t < 0 || t > 2) return "bodyType must be Dynamic, Kinematic or Static";
  return {};
}

void Rigidbody2D::OnEnable() {
  PhysicsWorld::Of(world()).AddBody(*this);
}

void Rigidbody2D::OnDisable() {
  if (physics_) physics_->RemoveBody(*this, false);
}

Vec2 Rigidbody2D::velocity() const {
  if (!body_) return pendingVelocity_;
  b2Vec2 v = body_->GetLinearVelocity();
  return {v.x, v.y};
}

void Rigidbody2D::SetVelocity(Vec2 v) {
  pendingVelocity_ = v;
  if (body_) {
    body_->SetLinearVelocity({v.x, v.y});
    if (v.x != 0 || v.y != 0) body_->SetAwake(true);
  }
}

float Rigidbody2D::angularVelocity() const {
  // Box2D turns in radians per second, this class in degrees.
  return body_ ? body_->GetAngularVelocity() / kDegToRad : pendingAngular_;
}

void Rigidbody2D::SetAngularVelocity(float degreesPerSecond) {
  pendingAngular_ = degreesPerSecond;
  if (body_) body_->SetAngularVelocity(degreesPerSecond * kDegToRad);
}

void Rigidbody2D::AddForce(Vec2 force, ForceMode2D mode) {
  if (bodyType != RigidbodyType2D::Dynamic) return;
  if (!body_) {
    // Before the body exists an impulse is its velocity change; a force acts on no step.
    if (mode == ForceMode2D::Impulse && mass > 0) pendingVelocity_ += force / mass;
    return;
  }
  // Settings changed since the last step (the mass above all) count for this push.
  if (body_->GetMass() != mass) {
    b2MassData md;
    body_->GetMassData(&md);
    if (md.mass > 0) md.I *= mass / md.mass;
    md.mass = mass;
    body_->SetMassData(&md);
    appliedMass_ = mass;
  }
  if (mode == ForceMode2D::Impulse)
    body_->ApplyLinearImpulseToCenter({force.x, force.y}, true);
  else
    body_->ApplyForceToCenter({force.x, force.y}, true);
}

Vec2 Rigidbody2D::position() const {
  if (!body_) return object().Position();
  b2Vec2 p = body_->GetPosition();
  return {p.x, p.y};
}

}  // namespace kivo
