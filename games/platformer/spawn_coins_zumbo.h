#pragma once
// In each chunk: a random number of coins on distinct points of the chunk, and gems on some
// of the same points, each gem replacing the coin it lands on. Draws come from the "coins"
// stream of the seeded random service.
#include <vector>

#include "engine/runtime/component.h"
#include "engine/runtime/layout.h"
#include "engine/runtime/object.h"

namespace kivo::zumbo {

class SpawnCoinsZumbo : public Component {
  KIVO_COMPONENT(SpawnCoinsZumbo)
 public:
  std::vector<Ref<Object>> coinSpawnPoints;
  PrefabRef coinTemplate;
  PrefabRef gemTemplate;
  int minCoinsToSpawn = 5;
  int maxCoinsToSpawn = 10;
  int gemSpawnPercentage = 50;

  template <class V>
  void Fields(V& v) {
    v.Field("coinSpawnPoints", coinSpawnPoints);
    v.Field("coinTemplate", coinTemplate);
    v.Field("gemTemplate", gemTemplate);
    v.Field("minCoinsToSpawn", minCoinsToSpawn);
    v.Field("maxCoinsToSpawn", maxCoinsToSpawn);
    v.Field("gemSpawnPercentage", gemSpawnPercentage);
  }
  std::string DidLoadLayout() override;
  void Start() override;
};

}  // namespace kivo::zumbo
