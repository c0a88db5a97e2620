#pragma once
// The continue page's score: the player's current score and high score in the room being
// played, from the backend (GetScoreAndLevel) or from the catalogue's room with score data
// (GetScoreFromCatalogue, quiz pages only). Both keep the values in the store for the quiz.
//
// Layout: {"type": "GetScore", "currentScoreText": "@./Score#Label",
//          "highScoreText": "@./HighScore#Label", "isBrainko": true}
// with the page's controls bound to "GetScoreAndLevel" or "GetScoreFromCatalogue".
#include "engine/runtime/component.h"
#include "engine/ui/label.h"

namespace kivo {

class GameData;

class GetScore : public Component {
  KIVO_COMPONENT(GetScore)
 public:
  static inline const std::string participantPath = "/app/room/participant/";

  Ref<ui::Label> currentScoreText;
  Ref<ui::Label> highScoreText;
  bool isBrainko = false;
  Ref<GameData> myGameData;
  // Reads the progress from the backend each time the page shows.
  bool loadOnEnable = false;

  template <class V>
  void Fields(V& v) {
    v.Field("currentScoreText", currentScoreText);
    v.Field("highScoreText", highScoreText);
    v.Field("isBrainko", isBrainko);
    v.Field("myGameData", myGameData);
    v.Field("loadOnEnable", loadOnEnable);
    v.Op("GetScoreAndLevel", &GetScore::GetScoreAndLevel);
    v.Op("GetScoreFromCatalogue", &GetScore::GetScoreFromCatalogue);
  }

  void OnEnable() override;
  void GetScoreAndLevel();
  void GetScoreFromCatalogue();

 private:
  void ShowStored();
};

}  // namespace kivo
