/*
 * Sends the text of one named input field to the backend when the field loses focus and hands the
 * returned room to the room page. Start finds the page manager and the field and adds the
 * listener; CheckPrivateRoomCode starts Check, which waits for the reply and drops it unless it
 * holds a room with an id.
 */
#include "rooms/event_room_manager.h"

#include "core/api.h"
#include "core/constants.h"
#include "core/store_keys.h"
#include "engine/json/record.h"
#include "engine/runtime/log.h"
#include "engine/runtime/registry.h"
#include "engine/runtime/world.h"
#include "engine/store/local_store.h"
#include "rooms/event_room_ui_manager.h"

namespace kivo {

KIVO_REGISTER_COMPONENT(EventRoomManager)

namespace {

ui::InputField* FindField(const World& world) {
  for (auto* field : world.FindObjectsOfType<ui::InputField>(true))
    if (field->object().name() == EventRoomManager::kFieldName) return field;
  return nullptr;
}

}  // namespace

void EventRoomManager::Start() {
  if (!uiManager) uiManager.Reset(world().FindObjectOfType<EventRoomUiManager>(true));
  if (!uiManager) {
    log::Error("EventRoomUiManager component not found!");
    return;
  }
  field_.Reset(FindField(world()));
  if (!field_) {
    log::Error(std::string("No input field named \"") + std::string(kFieldName) + "\" found.");
    return;
  }
  listener_ = field_->onDeselect.AddListener([this](std::string) { CheckPrivateRoomCode(); });
}

void EventRoomManager::OnDisable() {
  // The listener holds a bare pointer to this component, so it is taken off the field here; 0
  // marks that none is registered.
  if (field_ && listener_) field_->onDeselect.RemoveListener(listener_);
  listener_ = 0;
}

void EventRoomManager::CheckPrivateRoomCode() {
  if (!field_ || field_->text().empty()) return;
  // Check takes its own copy of the code, so later changes to the field do not affect a request
  // under way.
  StartTask(Check(field_->text()));
}

Task<> EventRoomManager::Check(std::string code) {
  std::string url = Constants::ip + Constants::privateRoomUrl + Api::PathSegment(code);
  log::Info("Constructed URL: " + url);
  LocalStore* store = LocalStore::Current();
  // An empty body: the transport sends "Content-Length: 0".
  Future<ApiReply> request =
      Api::SendWithHeaders("PUT", url, "", store ? store->GetString(keys::kToken) : "", {});
  ApiReply reply = co_await request;
  // Status 0 ends without a log entry; other unanswered replies are logged with their status.
  if (!reply.Answered()) {
    if (reply.status != 0)
      log::Error("Error while checking private room code: status " + std::to_string(reply.status));
    co_return;
  }
  if (reply.body.empty()) co_return;
  log::Info("Response: " + reply.body);
  auto room = FromJson<Room>(reply.body);
  if (!room || room->id.empty()) {
    log::Error("Error while checking private room code: " +
               (room ? std::string("the room has no id") : room.error));
    co_return;
  }
  if (uiManager) uiManager->SetEventRoomData(*room);
}

}  // namespace kivo
