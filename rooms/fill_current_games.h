#pragma once
// Fills the catalogue's rooms the player takes part in (with their progress) from the backend
// when its screen starts, unless on the quiz's screens, and builds their cards. The quiz calls
// StartGetData(false) to refresh the progress without cards and waits for finishedGettingGames.
//
// Layout: {"type": "FillCurrentGames", "urlcurrentGames": "/app/room/current/",
//          "mySpawnManager": "@...#SpawnManager", "isBrainko": false}
#include <string>

#include "engine/runtime/component.h"

namespace kivo {

class SpawnManager;
class GameData;

class FillCurrentGames : public Component {
  KIVO_COMPONENT(FillCurrentGames)
 public:
  std::string urlcurrentGames;
  Ref<SpawnManager> mySpawnManager;
  Ref<GameData> gameData;
  bool isBrainko = false;
  bool finishedGettingGames = false;

  template <class V>
  void Fields(V& v) {
    v.Field("urlcurrentGames", urlcurrentGames);
    v.Field("mySpawnManager", mySpawnManager);
    v.Field("gameData", gameData);
    v.Field("isBrainko", isBrainko);
  }
  void Start() override;
  // Reads the list; builds the cards when SPAWN.
  Task<> StartGetData(bool spawn);
};

}  // namespace kivo
