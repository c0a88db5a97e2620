/*
 * Mirrors a world's enabled bodies and colliders into a Box2D world and carries the results back.
 * Sync copies changed settings, shapes and transforms into Box2D; it runs before a step, a query
 * and the debug outlines. Step then simulates, writes the new transforms to the objects and
 * delivers contacts. Box2D's contact callbacks just record: they count touching fixtures per pair
 * of colliders and queue events, and Deliver calls the hooks later, when Box2D is no longer
 * locked. Contacts lost to a rebuild are parked in limbo, so that a collider built anew does not
 * report a false exit and enter.
 */
#include "engine/physics/physics_world.h"

#include <box2d/box2d.h>

#include <algorithm>
#include <map>
#include <utility>

#include "engine/physics/collider2d.h"
#include "engine/physics/contact2d.h"
#include "engine/physics/rigidbody2d.h"
#include "engine/render/draw_list.h"
#include "engine/runtime/world.h"

namespace kivo {

namespace {

b2Vec2 B(Vec2 v) {
  return {v.x, v.y};
}
Vec2 K(b2Vec2 v) {
  return {v.x, v.y};
}

Collider2D* ColliderOf(b2Fixture* f) {
  return reinterpret_cast<Collider2D*>(f->GetUserData().pointer);
}

b2BodyType TypeOf(RigidbodyType2D t) {
  switch (t) {
    case RigidbodyType2D::Kinematic:
      return b2_kinematicBody;
    case RigidbodyType2D::Static:
      return b2_staticBody;
    default:
      return b2_dynamicBody;
  }
}

using PairKey = std::pair<uint64_t, uint64_t>;

// Twice the signed area of a polygon; Box2D refuses polygons without area.
float Area2(const std::vector<b2Vec2>& p) {
  float a = 0;
  for (size_t i = 0; i < p.size(); ++i) a += b2Cross(p[i], p[(i + 1) % p.size()]);
  // A negative scale on one axis mirrors the polygon and turns the sum negative, so the sign is
  // dropped. A 1 by 1 square gives 2.
  return std::abs(a);
}

// Box2D stops on polygons it cannot weld into a hull: too small, flat or with too many corners.
bool Solid(const std::vector<b2Vec2>& p) {
  if (p.size() < 3 || p.size() > b2_maxPolygonVertices || Area2(p) < 1e-4f) return false;
  for (size_t i = 0; i < p.size(); ++i)
    if (b2DistanceSquared(p[i], p[(i + 1) % p.size()]) < 4 * b2_linearSlop * b2_linearSlop)
      return false;
  return true;
}

}  // namespace

// Box2D calls back into this object from within its step and while fixtures or bodies are
// destroyed, so keepContacts and silent are set around such calls to tell EndContact what an
// ending contact means. They must be put back afterwards, or a later genuine exit would be
// swallowed.
struct PhysicsWorld::Impl : b2ContactListener, b2ContactFilter {
  explicit Impl(World& w) : world(w) {
    b2.SetContactListener(this);
    b2.SetContactFilter(this);
  }

  World& world;
  b2World b2{b2Vec2(0, -9.81f)};
  std::vector<Rigidbody2D*> bodies;
  std::vector<Collider2D*> colliders;
  bool attachDirty = true;

  struct Pair {
    Ref<Collider2D> a, b;  // a has the lower serial
    int touching = 0;      // fixture contacts touching now
    bool trigger = false;
    bool limbo = false;  // a rebuild ended its contacts; the next step decides
  };
  // Keyed by the two serials, lower first, so a pair has one entry whichever order Box2D names its
  // fixtures in.
  std::map<PairKey, Pair> pairs;

  struct Event {
    PairKey key;
    Ref<Collider2D> a, b;
    bool enter = false;
    bool trigger = false;
    Vec2 point, normal;  // normal from a to b
    Vec2 velA, velB;
  };
  std::vector<Event> pending;
  int inLimbo = 0;            // pairs waiting for the next step's verdict
  bool keepContacts = false;  // contacts ending now belong to a rebuild
  bool silent = false;        // contacts ending now belong to teardown: no exits
  bool delivering = false;

  // ---- Box2D callbacks (the world is locked: only record) ----

  bool ShouldCollide(b2Fixture* fa, b2Fixture* fb) override {
    Collider2D* a = ColliderOf(fa);
    Collider2D* b = ColliderOf(fb);
    if (!a || !b || a == b) return false;
    return Layers::Collide(a->object().layer(), b->object().layer());
  }

  // Swaps the caller's pointers as well, so a has the lower serial afterwards; swapped tells
  // MakeEvent to turn the bodies and the normal round too. Serials 7 and 3 give the key (3, 7)
  // with swapped true.
  static PairKey KeyOf(Collider2D*& a, Collider2D*& b, bool& swapped) {
    swapped = a->serial() > b->serial();
    if (swapped) std::swap(a, b);
    return {a->serial(), b->serial()};
  }

  Event MakeEvent(b2Contact* c, Collider2D* a, Collider2D* b, bool swapped, bool enter,
                  bool trigger, PairKey key) {
    Event e;
    e.key = key;
    e.a.Reset(a);
    e.b.Reset(b);
    e.enter = enter;
    e.trigger = trigger;
    b2Body* ba = c->GetFixtureA()->GetBody();
    b2Body* bb = c->GetFixtureB()->GetBody();
    if (swapped) std::swap(ba, bb);
    e.velA = K(ba->GetLinearVelocity());
    e.velB = K(bb->GetLinearVelocity());
    if (enter && !trigger) {
      b2WorldManifold wm;
      c->GetWorldManifold(&wm);
      if (c->GetManifold()->pointCount > 0) e.point = K(wm.points[0]);
      // Box2D's normal points from fixture A to fixture B, so it is negated when the colliders
      // were swapped.
      e.normal = swapped ? K(-wm.normal) : K(wm.normal);
    }
    return e;
  }

  void BeginContact(b2Contact* c) override {
    Collider2D* a = ColliderOf(c->GetFixtureA());
    Collider2D* b = ColliderOf(c->GetFixtureB());
    if (!a || !b) return;
    bool swapped;
    PairKey key = KeyOf(a, b, swapped);
    Pair& p = pairs[key];
    // Counts fixture contacts, not colliders: when a three-part capsule lands with two parts
    // touching, the count goes 0, 1, 2 and just the first contact queues an enter.
    if (p.touching++ > 0) return;
    if (p.limbo) {
      // A rebuilt collider touches again what it touched: the contact goes on.
      p.limbo = false;
      --inLimbo;
      return;
    }
    p.a.Reset(a);
    p.b.Reset(b);
    p.trigger = c->GetFixtureA()->IsSensor() || c->GetFixtureB()->IsSensor();
    pending.push_back(MakeEvent(c, a, b, swapped, true, p.trigger, key));
  }

  void EndContact(b2Contact* c) override {
    Collider2D* a = ColliderOf(c->GetFixtureA());
    Collider2D* b = ColliderOf(c->GetFixtureB());
    if (!a || !b) return;
    bool swapped;
    PairKey key = KeyOf(a, b, swapped);
    auto it = pairs.find(key);
    if (it == pairs.end() || --it->second.touching > 0) return;
    if (keepContacts) {
      // The pair stays in the map with touching at 0 until BeginContact revives it or EndLimbo
      // ends it. The test keeps inLimbo equal to the number of such pairs.
      if (!it->second.limbo) ++inLimbo;
      it->second.limbo = true;
      return;
    }
    if (!silent) pending.push_back(MakeEvent(c, a, b, swapped, false, it->second.trigger, key));
    pairs.erase(it);
  }

  // ---- Delivery (after the step, or at once when a collider leaves) ----

  static bool Dying(const Object& o) {
    for (const Object* p = &o; p; p = p->parent())
      if (p->IsDestroying()) return true;
    return false;
  }

  static void Send(Object& target, const Contact2D& contact, bool enter, bool trigger) {
    // A tree on its way out (a scene being left, say) hears nothing more.
    if (Dying(target)) return;
    std::vector<Ref<Component>> comps;
    comps.reserve(target.components().size());
    // Refs are taken first because a hook may add, remove or destroy components, which would upset
    // a walk over the live list; each is checked again before its call.
    for (auto& c : target.components()) comps.emplace_back(c.get());
    for (auto& ref : comps) {
      Component* c = ref.Get();
      if (!c || !c->IsActiveAndEnabled()) continue;
      if (trigger) {
        if (enter)
          c->OnTriggerEnter2D(contact);
        else
          c->OnTriggerExit2D(contact);
      } else {
        if (enter)
          c->OnCollisionEnter2D(contact);
        else
          c->OnCollisionExit2D(contact);
      }
    }
  }

  // Calls the hooks of one side: its collider's object, then its body's object if another.
  static void SendSide(Collider2D* self, Collider2D* other, const Event& e, bool selfIsA) {
    Contact2D contact;
    contact.collider = other;
    contact.otherCollider = self;
    contact.object = &other->object();
    contact.rigidbody = other->attachedRigidbody();
    contact.point = e.point;
    contact.normal = selfIsA ? e.normal : e.normal * -1.0f;
    contact.relativeVelocity = selfIsA ? e.velB - e.velA : e.velA - e.velB;
    // Found before the first Send, as the hooks there may disable or destroy the collider and lose
    // the way to the body's object. When body and collider share an object the Ref stays empty, so
    // the hooks run once.
    Ref<Object> bodyObject;
    if (Rigidbody2D* rb = self->attachedRigidbody(); rb && &rb->object() != &self->object())
      bodyObject.Reset(&rb->object());
    Send(self->object(), contact, e.enter, e.trigger);
    if (Object* o = bodyObject.Get(); o && e.a && e.b) Send(*o, contact, e.enter, e.trigger);
  }

  void Deliver() {
    // A hook that disables a collider comes back here through RemoveCollider; its exits stay in
    // pending, and the outer loop takes them after the current batch.
    if (delivering) return;
    delivering = true;
    while (!pending.empty()) {
      auto batch = std::move(pending);
      pending.clear();
      // Sorting by serials makes the order of calls independent of Box2D's; the stable sort keeps
      // an exit and an enter of the same pair in the order they happened.
      std::stable_sort(batch.begin(), batch.end(),
                       [](const Event& x, const Event& y) { return x.key < y.key; });
      for (auto& e : batch) {
        if (!e.a || !e.b) continue;
        SendSide(e.a.Get(), e.b.Get(), e, true);
        if (!e.a || !e.b) continue;
        SendSide(e.b.Get(), e.a.Get(), e, false);
      }
    }
    delivering = false;
  }

  // Pairs whose rebuild found no contact again end now.
  void EndLimbo(Collider2D* only) {
    // A null collider means all pairs, after a step; otherwise just those of the collider that
    // leaves. The fixtures of a pair in limbo are gone, so no EndContact will come and the exit is
    // built by hand.
    if (inLimbo == 0) return;
    for (auto it = pairs.begin(); it != pairs.end();) {
      Pair& p = it->second;
      bool mine = !only || p.a == only || p.b == only;
      if (!mine || !p.limbo || p.touching > 0) {
        ++it;
        continue;
      }
      if (!silent && p.a && p.b) {
        Event e;
        e.key = it->first;
        e.a = p.a;
        e.b = p.b;
        e.trigger = p.trigger;
        if (Rigidbody2D* rb = p.a->attachedRigidbody(); rb && rb->body_)
          e.velA = K(rb->body_->GetLinearVelocity());
        if (Rigidbody2D* rb = p.b->attachedRigidbody(); rb && rb->body_)
          e.velB = K(rb->body_->GetLinearVelocity());
        pending.push_back(std::move(e));
      }
      --inLimbo;
      it = pairs.erase(it);
    }
  }

  // ---- Keeping Box2D in step with the objects ----

  static Rigidbody2D* FindBody(const Collider2D& c) {
    for (const Object* o = &c.object(); o; o = o->parent())
      for (auto& comp : o->components())
        if (auto* rb = CastComponent<Rigidbody2D>(comp.get()); rb && rb->body_) return rb;
    return nullptr;
  }

  void DestroyFixtures(Collider2D& c, bool keep) {
    // DestroyFixture reports EndContact before it returns, so the flag has to be set around it:
    // with keep the pairs go to limbo, otherwise they end.
    keepContacts = keep;
    for (b2Fixture* f : c.fixtures_) f->GetBody()->DestroyFixture(f);
    c.fixtures_.clear();
    if (c.staticBody_) {
      b2.DestroyBody(c.staticBody_);
      c.staticBody_ = nullptr;
    }
    keepContacts = false;
    // Losing a fixture makes Box2D recompute the mass from what is left, so the Rigidbody2D's own
    // mass must be put back.
    if (c.body_) c.body_->massDirty_ = true;
    c.body_ = nullptr;
  }

  // Where the collider sits in its body's frame, and its scale.
  struct Placement {
    Rigidbody2D* rb = nullptr;
    Vec2 relPosition;
    float relRotation = 0;
    Vec2 scale;
  };
  Placement PlacementOf(const Collider2D& c) {
    Placement p;
    p.rb = FindBody(c);
    p.scale = c.object().LossyScale();
    if (p.rb && &p.rb->object() != &c.object()) {
      const Object& bo = p.rb->object();
      // Turns the world offset into the body's frame. With the body at 90 degrees and the collider
      // 2 above it, the offset (0, 2) becomes (2, 0).
      p.relPosition = Rotate(c.object().Position() - bo.Position(), -bo.Rotation());
      p.relRotation = c.object().Rotation() - bo.Rotation();
    }
    return p;
  }

  void Build(Collider2D& c, const Placement& at, std::vector<ColliderPart> parts) {
    DestroyFixtures(c, true);
    b2Body* body;
    if (at.rb) {
      body = at.rb->body_;
      at.rb->massDirty_ = true;
    } else {
      b2BodyDef def;
      def.type = b2_staticBody;
      def.position = B(c.object().Position());
      def.angle = c.object().Rotation() * kDegToRad;
      body = c.staticBody_ = b2.CreateBody(&def);
    }
    const float sx = at.scale.x, sy = at.scale.y;
    const float grow = std::max(std::abs(sx), std::abs(sy));
    auto place = [&](Vec2 p) {
      // Scale comes first, in the collider's own axes, then the turn and shift into the body's
      // frame. A static collider's position and angle are in its own body, so turn and shift are 0
      // for it.
      return B(Rotate({p.x * sx, p.y * sy}, at.relRotation) + at.relPosition);
    };
    b2FixtureDef fd;
    // Density just sets the centre and spread of the mass; ApplySettings scales the total to the
    // Rigidbody2D's mass.
    fd.density = 1;
    fd.friction = c.friction;
    fd.restitution = c.bounciness;
    fd.isSensor = c.isTrigger;
    fd.userData.pointer = reinterpret_cast<uintptr_t>(&c);
    for (const ColliderPart& part : parts) {
      switch (part.kind) {
        case ColliderPart::Kind::Polygon: {
          std::vector<b2Vec2> pts;
          for (Vec2 p : part.points) pts.push_back(place(p));
          // A part Box2D cannot take is left out while the other parts go on, so fixtures_ may end
          // up empty.
          if (!Solid(pts)) break;
          b2PolygonShape shape;
          shape.Set(pts.data(), static_cast<int32>(pts.size()));
          // Rounding grows by the larger axis: a radius of 0.1 at scale (2, -3) becomes 0.3, plus
          // Box2D's own skin.
          shape.m_radius = b2_polygonRadius + part.radius * grow;
          fd.shape = &shape;
          c.fixtures_.push_back(body->CreateFixture(&fd));
          break;
        }
        case ColliderPart::Kind::Circle: {
          if (part.points.empty() || part.radius * grow <= 0) break;
          b2CircleShape shape;
          shape.m_p = place(part.points[0]);
          shape.m_radius = part.radius * grow;
          fd.shape = &shape;
          c.fixtures_.push_back(body->CreateFixture(&fd));
          break;
        }
        case ColliderPart::Kind::Edge: {
          if (part.points.size() < 2) break;
          b2Vec2 v1 = place(part.points[0]), v2 = place(part.points[1]);
          if (b2DistanceSquared(v1, v2) < 1e-10f) break;
          b2EdgeShape shape;
          shape.SetTwoSided(v1, v2);
          shape.m_radius = b2_polygonRadius + part.radius * grow;
          fd.shape = &shape;
          c.fixtures_.push_back(body->CreateFixture(&fd));
          break;
        }
      }
    }
    c.body_ = at.rb;
    c.builtParts_ = std::move(parts);
    c.builtScale_ = at.scale;
    c.builtRelPosition_ = at.relPosition;
    c.builtRelRotation_ = at.relRotation;
    c.builtTrigger_ = c.isTrigger;
    c.builtFriction_ = c.friction;
    c.builtBounciness_ = c.bounciness;
    c.changed_ = false;
  }

  void SyncCollider(Collider2D& c) {
    Placement at = PlacementOf(c);
    std::vector<ColliderPart> parts = c.Parts();
    // A rebuild sends the contacts through limbo, so it is done just when something differs from
    // the last build. Without a Rigidbody2D the collider also needs a static body of its own, so a
    // missing one forces a build.
    bool same = !c.changed_ && at.rb == c.body_ && (at.rb || c.staticBody_) &&
                at.scale == c.builtScale_ && at.relPosition == c.builtRelPosition_ &&
                at.relRotation == c.builtRelRotation_ && c.isTrigger == c.builtTrigger_ &&
                c.friction == c.builtFriction_ && c.bounciness == c.builtBounciness_ &&
                parts == c.builtParts_;
    if (!same) Build(c, at, std::move(parts));
    if (c.staticBody_) {
      b2Vec2 p = B(c.object().Position());
      float angle = c.object().Rotation() * kDegToRad;
      if (!(p == c.staticBody_->GetPosition()) || angle != c.staticBody_->GetAngle())
        c.staticBody_->SetTransform(p, angle);
    }
  }

  void ApplySettings(Rigidbody2D& rb) {
    b2Body* b = rb.body_;
    if (rb.bodyType != rb.appliedType_) {
      // Box2D drops a body's contacts when its type changes; they go on for us.
      keepContacts = true;
      b->SetType(TypeOf(rb.bodyType));
      keepContacts = false;
      rb.appliedType_ = rb.bodyType;
      rb.massDirty_ = true;
    }
    if (b->GetGravityScale() != rb.gravityScale) b->SetGravityScale(rb.gravityScale);
    if (b->GetLinearDamping() != rb.linearDrag) b->SetLinearDamping(rb.linearDrag);
    if (b->GetAngularDamping() != rb.angularDrag) b->SetAngularDamping(rb.angularDrag);
    if (static_cast<int>(rb.constraints) != rb.appliedConstraints_) {
      b->SetFixedRotation(rb.HasConstraint(RigidbodyConstraints2D::FreezeRotation));
      rb.appliedConstraints_ = static_cast<int>(rb.constraints);
      rb.massDirty_ = true;
    }
    if (b->IsEnabled() != rb.simulated) b->SetEnabled(rb.simulated);
    if (rb.mass != rb.appliedMass_) rb.massDirty_ = true;
    if (rb.massDirty_ && b->GetType() == b2_dynamicBody) {
      b2MassData md;
      b->ResetMassData();
      b->GetMassData(&md);
      // ResetMassData derives the mass from the fixtures' area at density 1. If that gives 2 and
      // rb.mass is 6, the inertia is tripled too, which keeps the two in proportion. The test
      // avoids a division by zero.
      if (md.mass > 0) md.I *= rb.mass / md.mass;
      md.mass = rb.mass;
      b->SetMassData(&md);
      rb.appliedMass_ = rb.mass;
    }
    rb.massDirty_ = false;
  }

  static void PushTransform(Rigidbody2D& rb) {
    Vec2 p = rb.object().Position();
    float r = rb.object().Rotation();
    // Compares with what PullTransform last stored, so the body is moved when code has moved its
    // object, not because the simulation did.
    if (p == rb.syncedPosition_ && r == rb.syncedRotation_) return;
    rb.body_->SetTransform(B(p), r * kDegToRad);
    rb.body_->SetAwake(true);
    rb.syncedPosition_ = p;
    rb.syncedRotation_ = r;
  }

  static void PullTransform(Rigidbody2D& rb) {
    b2Body* b = rb.body_;
    if (b->GetType() == b2_staticBody || !b->IsEnabled()) return;
    Vec2 p = K(b->GetPosition());
    float r = b->GetAngle() / kDegToRad;
    Object& o = rb.object();
    if (p != rb.syncedPosition_) o.SetPosition(p);
    if (r != rb.syncedRotation_) o.SetRotation(r);
    // Read back from the object instead of copied from p and r: a value that came out slightly
    // different would look like a move to PushTransform and reset the body.
    rb.syncedPosition_ = o.Position();
    rb.syncedRotation_ = o.Rotation();
  }

  void Sync() {
    for (Rigidbody2D* rb : bodies) {
      ApplySettings(*rb);
      PushTransform(*rb);
    }
    // Colliders by creation order, so a rebuild happens in the same order every run.
    for (size_t i = 0; i < colliders.size(); ++i) SyncCollider(*colliders[i]);
    // Building or destroying fixtures in the loop above marks the mass of their bodies as stale
    // after the settings were applied, so a second pass puts it right before the step.
    for (Rigidbody2D* rb : bodies)
      if (rb->massDirty_) ApplySettings(*rb);
  }
};

// ---- PhysicsWorld ----

PhysicsWorld& PhysicsWorld::Of(World& world) {
  // Main loop only, like the worlds themselves.
  static std::vector<std::pair<World*, std::weak_ptr<PhysicsWorld>>> services;
  // The frame hook below holds the strong reference, so an entry expires when its world drops the
  // hook. Clearing such entries first keeps a new world at the same address from matching a dead
  // service.
  std::erase_if(services, [](auto& e) { return e.second.expired(); });
  for (auto& [w, s] : services)
    if (w == &world) return *s.lock();
  auto service = std::make_shared<PhysicsWorld>(world);
  services.emplace_back(&world, service);
  world.AddFrameHook(FramePhase::FixedStep, [service] { service->Step(); });
  return *service;
}

PhysicsWorld::PhysicsWorld(World& world) : impl_(std::make_unique<Impl>(world)) {}

PhysicsWorld::~PhysicsWorld() {
  impl_->silent = true;
  // Bodies and colliders may outlive this object. With physics_ null, a collider's OnDisable and
  // destructor do not call back into it, and no pointers into the Box2D world are left behind.
  for (Rigidbody2D* rb : impl_->bodies) {
    rb->physics_ = nullptr;
    rb->body_ = nullptr;
  }
  for (Collider2D* c : impl_->colliders) {
    c->physics_ = nullptr;
    c->fixtures_.clear();
    c->staticBody_ = nullptr;
    c->body_ = nullptr;
  }
}

Vec2 PhysicsWorld::gravity() const {
  return K(impl_->b2.GetGravity());
}
void PhysicsWorld::SetGravity(Vec2 g) {
  impl_->b2.SetGravity(B(g));
}

void PhysicsWorld::Step() {
  Impl& m = *impl_;
  m.Sync();
  // Frozen axes keep their place through the step.
  struct Frozen {
    Rigidbody2D* rb;
    b2Vec2 position;
  };
  std::vector<Frozen> frozen;
  for (Rigidbody2D* rb : m.bodies) {
    if (rb->body_->GetType() != b2_dynamicBody) continue;
    bool fx = rb->HasConstraint(RigidbodyConstraints2D::FreezePositionX);
    bool fy = rb->HasConstraint(RigidbodyConstraints2D::FreezePositionY);
    if (!fx && !fy) continue;
    b2Vec2 v = rb->body_->GetLinearVelocity();
    // The speed is cleared before the step and again after it, with the position put back, because
    // a collision can push the body along a frozen axis in between: held at x 3 and pushed to 3.2,
    // it returns to 3 while y stays as simulated.
    rb->body_->SetLinearVelocity({fx ? 0 : v.x, fy ? 0 : v.y});
    frozen.push_back({rb, rb->body_->GetPosition()});
  }
  m.b2.Step(m.world.time().fixedDeltaTime, 8, 3);
  for (auto& f : frozen) {
    b2Body* b = f.rb->body_;
    b2Vec2 p = b->GetPosition(), v = b->GetLinearVelocity();
    bool fx = f.rb->HasConstraint(RigidbodyConstraints2D::FreezePositionX);
    bool fy = f.rb->HasConstraint(RigidbodyConstraints2D::FreezePositionY);
    b->SetTransform({fx ? f.position.x : p.x, fy ? f.position.y : p.y}, b->GetAngle());
    b->SetLinearVelocity({fx ? 0 : v.x, fy ? 0 : v.y});
  }
  // The objects get their new places before any hook runs, and EndLimbo waits until the step has
  // had its chance to revive pairs. Hooks come last, as they may add or remove bodies while the
  // loops above hold plain pointers.
  for (Rigidbody2D* rb : m.bodies) Impl::PullTransform(*rb);
  m.EndLimbo(nullptr);
  m.Deliver();
}

std::vector<Collider2D*> PhysicsWorld::OverlapCircleAll(Vec2 center, float radius, LayerMask mask) {
  Impl& m = *impl_;
  // Brings in moves and settings changed since the last step, so the query sees the scene as it is
  // now.
  m.Sync();
  struct Query : b2QueryCallback {
    b2CircleShape circle;
    LayerMask mask;
    bool triggers = true;
    std::vector<Collider2D*> found;
    bool ReportFixture(b2Fixture* f) override {
      Collider2D* c = ColliderOf(f);
      if (!c || !mask.Contains(c->object().layer())) return true;
      if (f->IsSensor() && !triggers) return true;
      if (std::find(found.begin(), found.end(), c) != found.end()) return true;
      b2Transform identity;
      identity.SetIdentity();
      // QueryAABB goes by bounding boxes, so a fixture near a corner of the square can be reported
      // without touching the circle; this is the exact test.
      for (int32 i = 0; i < f->GetShape()->GetChildCount(); ++i)
        if (b2TestOverlap(f->GetShape(), i, &circle, 0, f->GetBody()->GetTransform(), identity)) {
          found.push_back(c);
          break;
        }
      return true;
    }
  } q;
  q.circle.m_p = B(center);
  q.circle.m_radius = radius;
  q.mask = mask;
  q.triggers = queriesHitTriggers;
  b2AABB box;
  box.lowerBound = B(center - Vec2{radius, radius});
  box.upperBound = B(center + Vec2{radius, radius});
  m.b2.QueryAABB(&q, box);
  // Box2D reports fixtures in the order of its tree; sorting makes the result repeatable, and
  // gives OverlapCircle the collider created first, not the nearest.
  std::sort(q.found.begin(), q.found.end(),
            [](Collider2D* a, Collider2D* b) { return a->serial() < b->serial(); });
  return q.found;
}

Collider2D* PhysicsWorld::OverlapCircle(Vec2 center, float radius, LayerMask mask) {
  auto all = OverlapCircleAll(center, radius, mask);
  return all.empty() ? nullptr : all.front();
}

void PhysicsWorld::DebugOutlines(std::vector<DrawItem>& out, float lineWidth) {
  impl_->Sync();
  auto line = [&](b2Vec2 a, b2Vec2 b, Color color) {
    Vec2 d = K(b - a);
    float len = d.Length();
    if (len <= 0) return;
    // Half the width to either side: for d (2, 0) and a width of 0.04, n is (0, 0.02). A line
    // without length was skipped above, as it would divide by zero.
    Vec2 n = Vec2{-d.y, d.x} * (lineWidth * 0.5f / len);
    DrawItem item;
    item.kind = DrawItem::Kind::Solid;
    item.space = DrawSpace::World;
    item.quad[0] = K(a) - n;
    item.quad[1] = K(b) - n;
    item.quad[2] = K(b) + n;
    item.quad[3] = K(a) + n;
    item.color = color;
    out.push_back(std::move(item));
  };
  for (Collider2D* c : impl_->colliders) {
    Color color = c->isTrigger ? Color{1, 0.85f, 0.1f, 1}
                  : c->body_   ? Color{0.2f, 1, 0.3f, 1}
                               : Color{0.3f, 0.6f, 1, 1};
    for (b2Fixture* f : c->fixtures_) {
      const b2Transform& xf = f->GetBody()->GetTransform();
      const b2Shape* s = f->GetShape();
      if (s->GetType() == b2Shape::e_polygon) {
        auto* p = static_cast<const b2PolygonShape*>(s);
        for (int32 i = 0; i < p->m_count; ++i)
          line(b2Mul(xf, p->m_vertices[i]), b2Mul(xf, p->m_vertices[(i + 1) % p->m_count]), color);
      } else if (s->GetType() == b2Shape::e_circle) {
        auto* ci = static_cast<const b2CircleShape*>(s);
        constexpr int kSegments = 24;
        b2Vec2 centre = b2Mul(xf, ci->m_p);
        for (int i = 0; i < kSegments; ++i) {
          float a0 = 6.2831853f * static_cast<float>(i) / kSegments;
          float a1 = 6.2831853f * static_cast<float>(i + 1) / kSegments;
          line(centre + ci->m_radius * b2Vec2(std::cos(a0), std::sin(a0)),
               centre + ci->m_radius * b2Vec2(std::cos(a1), std::sin(a1)), color);
        }
      } else if (s->GetType() == b2Shape::e_edge) {
        auto* e = static_cast<const b2EdgeShape*>(s);
        line(b2Mul(xf, e->m_vertex1), b2Mul(xf, e->m_vertex2), color);
      }
    }
  }
}

void PhysicsWorld::AddBody(Rigidbody2D& rb) {
  Impl& m = *impl_;
  b2BodyDef def;
  def.type = TypeOf(rb.bodyType);
  def.position = B(rb.object().Position());
  def.angle = rb.object().Rotation() * kDegToRad;
  def.gravityScale = rb.gravityScale;
  def.linearDamping = rb.linearDrag;
  def.angularDamping = rb.angularDrag;
  def.fixedRotation = rb.HasConstraint(RigidbodyConstraints2D::FreezeRotation);
  def.enabled = rb.simulated;
  // RemoveBody saves the velocity in these two fields, so a body that is added again can go on at
  // its old speed.
  def.linearVelocity = B(rb.pendingVelocity_);
  def.angularVelocity = rb.pendingAngular_ * kDegToRad;
  def.userData.pointer = reinterpret_cast<uintptr_t>(&rb);
  rb.body_ = m.b2.CreateBody(&def);
  rb.physics_ = this;
  rb.appliedType_ = rb.bodyType;
  rb.appliedConstraints_ = static_cast<int>(rb.constraints);
  rb.massDirty_ = true;
  rb.syncedPosition_ = rb.object().Position();
  rb.syncedRotation_ = rb.object().Rotation();
  m.bodies.push_back(&rb);
  // Colliders at or below it move onto it at the next step.
  for (Collider2D* c : m.colliders)
    c->changed_ = c->changed_ || c->object().IsChildOf(rb.object()) || &c->object() == &rb.object();
}

void PhysicsWorld::RemoveBody(Rigidbody2D& rb, bool silent) {
  Impl& m = *impl_;
  if (!rb.body_) return;
  m.silent = silent;
  // Its colliders go back to being static (or onto a body above) at the next step.
  for (Collider2D* c : m.colliders)
    if (c->body_ == &rb) {
      // In a normal removal the pairs wait in limbo, since the colliders are built again at the
      // next sync and may still touch; in a silent one they end without exits.
      m.DestroyFixtures(*c, !silent);
      c->changed_ = true;
    }
  rb.pendingVelocity_ = K(rb.body_->GetLinearVelocity());
  rb.pendingAngular_ = rb.body_->GetAngularVelocity() / kDegToRad;
  m.b2.DestroyBody(rb.body_);
  rb.body_ = nullptr;
  m.silent = false;
  std::erase(m.bodies, &rb);
}

void PhysicsWorld::AddCollider(Collider2D& c) {
  c.physics_ = this;
  // No fixtures are made here; the flag makes the next Sync build them, once it has looked up the
  // body they belong on.
  c.changed_ = true;
  impl_->colliders.push_back(&c);
}

void PhysicsWorld::RemoveCollider(Collider2D& c, bool silent) {
  Impl& m = *impl_;
  m.silent = silent;
  m.DestroyFixtures(c, false);
  // Pairs left in limbo by an earlier rebuild have no fixtures to report their end, so they are
  // closed here instead of waiting for a step that comes after the collider has left.
  m.EndLimbo(&c);
  m.silent = false;
  std::erase(m.colliders, &c);
  if (!silent) m.Deliver();
}

}  // namespace kivo
