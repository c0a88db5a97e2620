#pragma once
// Rock volleys: nbBullet rocks, one every half second, each from its own launch point along
// that point's x axis; the next volley follows at once.
#include <vector>

#include "engine/runtime/component.h"
#include "engine/runtime/layout.h"
#include "engine/runtime/object.h"

namespace kivo::zumbo {

class BulletSpawner : public Component {
  KIVO_COMPONENT(BulletSpawner)
 public:
  int nbBullet = 4;
  PrefabRef rock;
  std::vector<Ref<Object>> launchPts;
  bool isSpawning = false;
  float bulletSpeed = 10;

  template <class V>
  void Fields(V& v) {
    v.Field("nbBullet", nbBullet);
    v.Field("rock", rock);
    v.Field("launchPts", launchPts);
    v.Field("bulletSpeed", bulletSpeed);
  }
  // A volley reads one launch point per rock: fewer points than rocks is refused.
  std::string DidLoadLayout() override;
  void Update() override;

 private:
  Task<> Volley();
};

// A shot or rock that hit nothing: removed once it is a screen out of view.
class RemoveOutOfView : public Component {
  KIVO_COMPONENT(RemoveOutOfView)
 public:
  void Update() override;
  void OnCollisionEnter2D(const Contact2D& c) override;
};

}  // namespace kivo::zumbo
