#pragma once
// Fills the catalogue's endless rooms from the backend when its screen starts, and builds
// their cards.
//
// Layout: {"type": "FillEndlessGames", "urlEndlessGames": "/app/room/endless/",
//          "mySpawnManager": "@...#SpawnManager"}
#include <string>

#include "engine/runtime/component.h"

namespace kivo {

class SpawnManager;
class GameData;

class FillEndlessGames : public Component {
  KIVO_COMPONENT(FillEndlessGames)
 public:
  std::string urlEndlessGames;
  Ref<SpawnManager> mySpawnManager;
  Ref<GameData> gameData;

  template <class V>
  void Fields(V& v) {
    v.Field("urlEndlessGames", urlEndlessGames);
    v.Field("mySpawnManager", mySpawnManager);
    v.Field("gameData", gameData);
  }
  void Start() override;
  Task<> StartGetData();
};

}  // namespace kivo
