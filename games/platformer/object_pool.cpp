/*
 * Fills the pools at Start and launches from them in waves. Spawner::Update starts one Wave at a
 * time; Wave waits, asks ObjectPool for an inactive copy per point, places it and activates it. A
 * copy counts as free again as soon as something deactivates it.
 */
#include "games/platformer/object_pool.h"

#include "engine/anim/animator.h"
#include "engine/runtime/registry.h"

namespace kivo::zumbo {

KIVO_REGISTER_COMPONENT(ObjectPool)
KIVO_REGISTER_COMPONENT(Spawner)

std::string ObjectPool::DidLoadLayout() {
  if (casserolTemplate.Empty() || projectileTemplate.Empty() || projectileTemplateRight.Empty() ||
      chlekaTemplate.Empty())
    return "ObjectPool needs its four templates";
  return {};
}

// One pool per run: it belongs to its scene and goes with it.
void ObjectPool::Awake() {
  ClaimInstance(false);
}

void ObjectPool::Start() {
  Fill(pooledCasserols, casserolTemplate, amount);
  Fill(pooledProjectiles, projectileTemplate, 1);
  Fill(pooledProjectilesRight, projectileTemplateRight, 1);
  Fill(pooledChlekas, chlekaTemplate, 1);
}

void ObjectPool::Fill(std::vector<Ref<Object>>& list, const PrefabRef& prefab, int count) {
  for (int i = 0; i < count; ++i)
    if (Object* o = world().layouts().Instantiate(prefab, &object())) {
      o->SetActive(false);
      list.emplace_back(o);
    }
}

Object* ObjectPool::FirstFree(const std::vector<Ref<Object>>& list) {
  for (auto& r : list)
    if (Object* o = r.Get(); o && !o->activeInHierarchy()) return o;
  return nullptr;
}

void Spawner::Update() {
  if (isSpawning) return;
  // Held until Wave ends, or every frame would start another wave.
  isSpawning = true;
  StartTask(Wave());
}

Task<> Spawner::Wave() {
  co_await WaitSeconds{3};
  // Looked up after the wait; with no pool the loop is skipped and the next wave tries again.
  ObjectPool* pool = ObjectPool::instance;
  for (size_t i = 0; i < spawners.size() && pool; ++i) {
    Object* o = nullptr;
    if (i == 5) {
      o = pool->GetChlekaObject();
    } else if (i == 4) {
      if (madfa3Anim1) madfa3Anim1->SetTrigger("Bej");
      o = pool->GetProjectileRightObject();
    } else if (i == 3) {
      if (madfa3Anim) madfa3Anim->SetTrigger("Bej");
      o = pool->GetProjectileObject();
    } else {
      o = pool->GetCasserolObject();
    }
    objToSpawn.Reset(o);
    // The getters reserve nothing, so skipping an empty launch point leaves the copy free.
    if (!o || !spawners[i]) continue;
    // Placed while still inactive, so it does not appear at the spot where its last flight ended.
    o->SetPosition(spawners[i]->Position());
    o->SetActive(true);
  }
  isSpawning = false;
}

}  // namespace kivo::zumbo
