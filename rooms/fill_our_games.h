#pragma once
// Fills the catalogue's games from the backend when its screen starts (no bearer token), the
// unlocked games first, and builds the game tiles.
//
// Layout: {"type": "FillOurGames", "urlGames": "/app/game/", "mySpawnManager": "@...#SpawnManager"}
#include <memory>
#include <string>
#include <vector>

#include "core/catalogue.h"
#include "engine/runtime/component.h"

namespace kivo {

class SpawnManager;
class GameData;

class FillOurGames : public Component {
  KIVO_COMPONENT(FillOurGames)
 public:
  std::string urlGames;
  Ref<SpawnManager> mySpawnManager;
  Ref<GameData> gameData;

  template <class V>
  void Fields(V& v) {
    v.Field("urlGames", urlGames);
    v.Field("mySpawnManager", mySpawnManager);
    v.Field("gameData", gameData);
  }
  void Start() override;
  Task<> StartGetData();

  // Unlocked games before locked ones.
  static void SortGames(std::vector<std::shared_ptr<Game>>& games);
};

}  // namespace kivo
