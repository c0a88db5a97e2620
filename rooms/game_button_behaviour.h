#pragma once
// A game tile of the main screen: the game's name, genre and logo; a locked game shows a lock
// and cannot be pressed. A tap opens the game's description page.
//
// Layout: {"type": "GameButtonBehaviour", "gameName": "@./Name#Label",
//          "gameGenre": "@./Genre#Label", "gameLogo": "@./Logo#Image", "lockedSprite": "@./Lock"}
// with the tile's Button bound to "OpenDescription".
#include <string>
#include <string_view>

#include "engine/runtime/component.h"
#include "engine/ui/image.h"
#include "engine/ui/label.h"

namespace kivo {

class JsonReader;
class SpawnManagerGameDescription;

class GameButtonBehaviour : public Component {
  KIVO_COMPONENT(GameButtonBehaviour)
 public:
  Ref<JsonReader> myJsonReader;
  Ref<ui::Label> gameName;
  Ref<ui::Label> gameGenre;
  std::string gameDescription;
  Ref<ui::Image> gameLogo;
  Ref<Object> lockedSprite;
  Ref<SpawnManagerGameDescription> mySpawnManagerGameDescription;

  template <class V>
  void Fields(V& v) {
    v.Field("gameName", gameName);
    v.Field("gameGenre", gameGenre);
    v.Field("gameLogo", gameLogo);
    v.Field("lockedSprite", lockedSprite);
    v.Op("OpenDescription", &GameButtonBehaviour::OpenDescription);
  }
  void OnEnable() override;

  void SetGameData(std::string_view name, std::string_view genre, std::string_view logoUrl,
                   std::string_view _gameDescription);
  void SetLocked(bool isLocked);
  // The tap: the description page gets this game, then opens.
  void OpenDescription();

  // The game's name as the catalogue has it (the label shows it shaped).
  const std::string& nameGame() const { return name_; }

 private:
  std::string name_;
};

}  // namespace kivo
