#pragma once
// The aiming cannon: while the hero is in its zone it turns to face the hero and fires a shot
// every two seconds. Each shot flies from the cannon that fired it.
#include "engine/runtime/component.h"
#include "engine/runtime/layout.h"
#include "engine/runtime/object.h"

namespace kivo::zumbo {

class TargetAttack : public Component {
  KIVO_COMPONENT(TargetAttack)
 public:
  static constexpr float kAimOffset = 80;

  Ref<Object> target;
  PrefabRef projectile;
  Ref<Object> SpawnPos;
  bool isSpawning = false;

  template <class V>
  void Fields(V& v) {
    v.Field("target", target);
    v.Field("projectile", projectile);
    v.Field("SpawnPos", SpawnPos);
  }
  std::string DidLoadLayout() override;
  void Start() override;
  void Update() override;

 private:
  Task<> Shoot();
};

// The zone in which a cannon is switched on.
class ShootTrigger : public Component {
  KIVO_COMPONENT(ShootTrigger)
 public:
  Ref<TargetAttack> targetAttack;
  template <class V>
  void Fields(V& v) {
    v.Field("targetAttack", targetAttack);
  }
  void Start() override;
  void OnTriggerEnter2D(const Contact2D& c) override;
  void OnTriggerExit2D(const Contact2D& c) override;
};

// A cannon's shot: it flies along its launcher's aim, and is gone at its first collision or a
// screen out of view.
class madfa3Projectile : public Component {
  KIVO_COMPONENT(madfa3Projectile)
 public:
  static constexpr float launchSpeed = 30;
  Ref<Object> launcherTransform;
  template <class V>
  void Fields(V& v) {
    v.Field("launcherTransform", launcherTransform);
  }
  void Update() override;
  void OnCollisionEnter2D(const Contact2D& c) override;
};

}  // namespace kivo::zumbo
