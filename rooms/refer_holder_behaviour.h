#pragma once
// One referred player: the nickname, whether they have played a first game, and a reminder
// control while the backend's date lies before the row's date. A player who has played never
// shows the reminder. A reminder hides the control whatever its answer.
//
// Layout (the row template): {"type": "ReferHolderBehaviour", "nicknameText": "@./Name#Label",
//   "firstGameOn": "@./Played", "firstGameOff": "@./NotPlayed", "remindButton": "@./Remind#Button"}
#include <string>

#include "engine/runtime/component.h"

namespace kivo {

namespace ui {
class Button;
class Label;
}  // namespace ui

class ReferHolderBehaviour : public Component {
  KIVO_COMPONENT(ReferHolderBehaviour)
 public:
  Ref<ui::Label> nicknameText;
  int state = 0;
  Ref<Object> firstGameOn;
  Ref<Object> firstGameOff;
  Ref<ui::Button> remindButton;
  double referInitTime = 0;  // seconds since 1970
  float timer = 0;
  long long totalSeconds = 0;
  std::string userId;

  template <class V>
  void Fields(V& v) {
    v.Field("nicknameText", nicknameText);
    v.Field("firstGameOn", firstGameOn);
    v.Field("firstGameOff", firstGameOff);
    v.Field("remindButton", remindButton);
  }
  void Awake() override;

  void SetData(std::string _userId, std::string _nickname, int _state, double _referInitTime);
  void GetSystemDate();
  void Remind();

 private:
  void ShowRemind(bool on);
  bool sent_ = false;
};

}  // namespace kivo
