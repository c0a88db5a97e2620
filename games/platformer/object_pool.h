/*
 * Keeps thrown objects for reuse and sends them out from launch points. Spawner reaches the pool
 * through the single instance rather than a scene reference, and an object's active state is the
 * sole record of its use: activating takes it, deactivating returns it.
 */
#pragma once
// The thrown-object wave: a small pool of inactive copies, and a spawner that every three
// seconds sends one object from each launch point; a point whose object is still flying is
// skipped in that wave.
#include <vector>

#include "engine/runtime/component.h"
#include "engine/runtime/layout.h"
#include "engine/runtime/object.h"
#include "engine/runtime/world.h"

namespace kivo::anim {
class Animator;
}

namespace kivo::zumbo {

class ObjectPool : public Component, public SingleInstance<ObjectPool> {
  KIVO_COMPONENT(ObjectPool)
 public:
  // Casserols alone get this many, as several points may draw on them; the other lists are filled
  // with one copy.
  static constexpr int amount = 5;

  std::vector<Ref<Object>> pooledCasserols;
  std::vector<Ref<Object>> pooledProjectiles;
  std::vector<Ref<Object>> pooledProjectilesRight;
  std::vector<Ref<Object>> pooledChlekas;
  PrefabRef casserolTemplate;
  PrefabRef projectileTemplate;
  PrefabRef projectileTemplateRight;
  PrefabRef chlekaTemplate;

  template <class V>
  void Fields(V& v) {
    v.Field("casserolTemplate", casserolTemplate);
    v.Field("projectileTemplate", projectileTemplate);
    v.Field("projectileTemplateRight", projectileTemplateRight);
    v.Field("chlekaTemplate", chlekaTemplate);
  }
  std::string DidLoadLayout() override;
  void Awake() override;
  void Start() override;

  // The getters return null when all copies are active, and the same copy again until the caller
  // activates it.
  Object* GetCasserolObject() { return FirstFree(pooledCasserols); }
  Object* GetProjectileObject() { return FirstFree(pooledProjectiles); }
  Object* GetProjectileRightObject() { return FirstFree(pooledProjectilesRight); }
  Object* GetChlekaObject() { return FirstFree(pooledChlekas); }

 private:
  static Object* FirstFree(const std::vector<Ref<Object>>& list);
  void Fill(std::vector<Ref<Object>>& list, const PrefabRef& prefab, int count);
};

class Spawner : public Component {
  KIVO_COMPONENT(Spawner)
 public:
  // Order matters: index 3 throws a projectile, 4 a right projectile, 5 a chleka, the rest
  // casserols.
  std::vector<Ref<Object>> spawners;
  bool isSpawning = false;
  float launchSpeed = 0;
  // Triggered for index 3, and madfa3Anim1 for index 4; either may be empty.
  Ref<anim::Animator> madfa3Anim;
  Ref<anim::Animator> madfa3Anim1;
  Ref<Object> objToSpawn;

  template <class V>
  void Fields(V& v) {
    v.Field("spawners", spawners);
    v.Field("madfa3Anim", madfa3Anim);
    v.Field("madfa3Anim1", madfa3Anim1);
  }
  void Update() override;

 private:
  Task<> Wave();
};

}  // namespace kivo::zumbo
