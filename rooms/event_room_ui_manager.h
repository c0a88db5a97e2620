#pragma once
// The private (event) room page: filled from the room the backend gives for a code, with its
// prize, the game's picture, a countdown to its end, and a play control that opens that room's
// game. An event room is entered without payment.
//
// Layout: {"type": "EventRoomUiManager", "productName": "@./Name#Label",
//          "productImg": "@./Prize#Image", "gameImg": "@./Game#Image",
//          "myTimerProduct": "@./Countdown#TimerProduct", "myInputField": "@...#InputField",
//          "eventRoomPage": "@./Content", "animationManager": "@...#AnimationManager",
//          "playButton": "@./Content/Play#Button"}
#include <string>

#include "core/catalogue.h"
#include "engine/runtime/component.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/input_field.h"
#include "engine/ui/label.h"

namespace kivo {

class AnimationManager;
class GameData;
class TimerProduct;

class EventRoomUiManager : public Component {
  KIVO_COMPONENT(EventRoomUiManager)
 public:
  Ref<ui::Label> productName;
  Ref<ui::Image> productImg;
  Ref<ui::Image> gameImg;
  Ref<TimerProduct> myTimerProduct;
  Ref<ui::InputField> myInputField;
  Ref<Object> eventRoomPage;
  Ref<AnimationManager> animationManager;
  Ref<ui::Button> playButton;
  Ref<GameData> myGameData;

  template <class V>
  void Fields(V& v) {
    v.Field("productName", productName);
    v.Field("productImg", productImg);
    v.Field("gameImg", gameImg);
    v.Field("myTimerProduct", myTimerProduct);
    v.Field("myInputField", myInputField);
    v.Field("eventRoomPage", eventRoomPage);
    v.Field("animationManager", animationManager);
    v.Field("playButton", playButton);
    v.Field("myGameData", myGameData);
  }

  void SetEventRoomData(const Room& room);
  // Opens ROOM's game; the scene is the catalogue game's link for the room's game name.
  void Play(const Room& room);
  // The scene of ROOM's game, empty when the catalogue does not know it.
  std::string SceneOf(const Room& room) const;

 private:
  bool playing_ = false;
};

}  // namespace kivo
