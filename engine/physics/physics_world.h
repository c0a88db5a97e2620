#pragma once
// The 2D physics of one world, on Box2D. It is made on first use and steps once per fixed step
// (FramePhase::FixedStep, after FixedUpdate):
//   1. settings and shapes changed since the last step are applied; objects moved by their
//      transform (code or tweens) are pushed into their bodies;
//   2. Box2D steps; contacts are collected meanwhile (the world is locked then);
//   3. body positions are written back to their objects;
//   4. the step's contacts are delivered to the trigger and collision hooks of the components
//      on each collider's object (and on its body's object when that is another one), in the
//      order of the colliders' creation, one enter and one exit per pair of colliders.
// Game code sees only the components and this class; Box2D stays inside the module.
#include <memory>
#include <vector>

#include "engine/runtime/layers.h"
#include "engine/runtime/math.h"

namespace kivo {

class Collider2D;
class Rigidbody2D;
class World;
struct DrawItem;

class PhysicsWorld {
 public:
  static PhysicsWorld& Of(World& world);
  explicit PhysicsWorld(World& world);
  ~PhysicsWorld();
  PhysicsWorld(const PhysicsWorld&) = delete;
  PhysicsWorld& operator=(const PhysicsWorld&) = delete;

  Vec2 gravity() const;
  void SetGravity(Vec2 g);
  // Whether overlap queries report triggers (they do by default).
  bool queriesHitTriggers = true;

  // One fixed step of time().fixedDeltaTime seconds; the frame hook calls it.
  void Step();

  // Colliders on the layers of mask that overlap a circle, in creation order; the first one.
  std::vector<Collider2D*> OverlapCircleAll(Vec2 center, float radius,
                                            LayerMask mask = LayerMask::All());
  Collider2D* OverlapCircle(Vec2 center, float radius, LayerMask mask = LayerMask::All());

  // Outlines of every collider as thin world-space quads (debug drawing for screenshots).
  void DebugOutlines(std::vector<DrawItem>& out, float lineWidth);

  // Bodies and colliders join and leave through their lifecycle.
  void AddBody(Rigidbody2D& rb);
  void RemoveBody(Rigidbody2D& rb, bool silent);
  void AddCollider(Collider2D& c);
  void RemoveCollider(Collider2D& c, bool silent);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace kivo
