#pragma once
// The private room code: when the code field ("EventRoomInputField") loses focus, the code goes
// to the backend as one path segment; a room in the answer fills the event room page.
//
// Layout: {"type": "EventRoomManager"} on the main screen.
#include <string>

#include "engine/runtime/component.h"
#include "engine/ui/input_field.h"

namespace kivo {

class EventRoomUiManager;

class EventRoomManager : public Component {
  KIVO_COMPONENT(EventRoomManager)
 public:
  static constexpr std::string_view kFieldName = "EventRoomInputField";
  Ref<EventRoomUiManager> uiManager;

  template <class V>
  void Fields(V& v) {
    v.Field("uiManager", uiManager);
    v.Op("CheckPrivateRoomCode", &EventRoomManager::CheckPrivateRoomCode);
  }
  void Start() override;
  void OnDisable() override;
  void CheckPrivateRoomCode();

 private:
  Task<> Check(std::string code);
  Ref<ui::InputField> field_;
  int listener_ = 0;
};

}  // namespace kivo
