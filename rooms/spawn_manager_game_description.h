#pragma once
// A game's description page: its logo and description, and the room lists narrowed to that
// game. The cards are built each time the page is shown and removed when it is hidden (the
// empty-list texts stay).
//
// Layout: {"type": "SpawnManagerGameDescription", "gameLogo": "@./Header/Logo#Image",
//          "gameDescription": "@./Header/Description#Label", ...the SpawnManager fields...}
#include <string>
#include <string_view>

#include "engine/image/sprite_cache.h"
#include "engine/ui/image.h"
#include "engine/ui/label.h"
#include "rooms/spawn_manager.h"

namespace kivo {

class SpawnManagerGameDescription : public SpawnManager {
  KIVO_COMPONENT(SpawnManagerGameDescription)
 public:
  Ref<ui::Image> gameLogo;
  Ref<ui::Label> gameDescription;
  std::string gameName;

  template <class V>
  void Fields(V& v) {
    SpawnManager::Fields(v);
    v.Field("gameLogo", gameLogo);
    v.Field("gameDescription", gameDescription);
    v.Field("gameName", gameName);
  }
  void OnEnable() override;
  void OnDisable() override;

  void AssignData(SpriteRef _gameLogo, std::string_view _gameDescription,
                  std::string_view _gameName);

 private:
  // Whether a room of that game is listed here: its game is this page's and in the catalogue.
  bool Matches(std::string_view roomGame) const;
  void SpawnCurrentGamesOfGame();
  void SpawnClosedRoomsOfGame();
  void SpawnProductButtonsOfGame();
  static void RemoveCards(Object* container);
};

}  // namespace kivo
