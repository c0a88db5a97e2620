/*
 * Fills the event room page from a room and starts its game when the play button is tapped.
 * SetEventRoomData replaces the page's contents and binds the button to that room; Play looks the
 * scene up with SceneOf and loads it. GameSession is begun in both, so it is given the room when
 * the page is filled and again just before the scene loads.
 */
#include "rooms/event_room_ui_manager.h"

#include "core/animation_manager.h"
#include "core/game_data.h"
#include "core/game_session.h"
#include "core/json_reader.h"
#include "core/shaped_text.h"
#include "engine/runtime/log.h"
#include "engine/runtime/registry.h"
#include "engine/runtime/world.h"
#include "rooms/timer_product.h"

namespace kivo {

KIVO_REGISTER_COMPONENT(EventRoomUiManager)

namespace {

void Download(const std::string& url, const Ref<ui::Image>& image) {
  if (!image || url.empty() || !JsonReader::instance) return;
  JsonReader::instance->DownloadImage(url, [image](std::shared_ptr<const Sprite> s) {
    if (s && image) image->sprite = SpriteRef(s);
  });
}

}  // namespace

void EventRoomUiManager::SetEventRoomData(const Room& room) {
  if (!animationManager) animationManager.Reset(world().FindObjectOfType<AnimationManager>(true));
  if (animationManager) animationManager->CloseBurgerMenu();
  // When this is the code field, emptying it also keeps a later loss of focus from sending the
  // same code again, since EventRoomManager ignores an empty text.
  if (myInputField) myInputField->SetTextWithoutNotify("");
  if (room.product) SetShapedText(productName.Get(), room.product->productName);
  if (room.product) Download(room.product->itemImage, productImg);
  if (room.details && room.details->bonusLevel) Download(*room.details->bonusLevel, gameImg);
  if (eventRoomPage)
    for (const auto& child : eventRoomPage->children()) child->SetActive(true);
  if (myTimerProduct)
    if (auto end = TimerProduct::ParseDate(room.finishDate)) myTimerProduct->StartTimer(*end);
  if (playButton) {
    // One tap opens one scene: the handlers of an earlier room go.
    playButton->onClick.RemoveAllListeners();
    playButton->onClick.bindings().clear();
    // The room is captured by value because the handler outlives the reference passed in.
    playButton->onClick.AddListener([this, room] { Play(room); });
  }
  playing_ = false;
  GameSession::Begin(room, ParticipationMethod::none);
}

std::string EventRoomUiManager::SceneOf(const Room& room) const {
  GameData* data = myGameData ? myGameData.Get() : GameData::instance;
  if (data)
    for (const auto& g : data->games)
      if (g && g->nameGame == room.gameName) return g->gameLink;
  return {};
}

void EventRoomUiManager::Play(const Room& room) {
  if (playing_ || world().sceneLoadPending()) return;
  std::string scene = SceneOf(room);
  if (scene.empty() || world().SceneIndex(scene) < 0) {
    log::Warning("This room's game cannot be opened: \"" + room.gameName + "\"");
    return;
  }
  // Set only once the scene is known to exist, so a failed try leaves the button usable, while a
  // second tap during loading is ignored.
  playing_ = true;
  GameSession::Begin(room, ParticipationMethod::none);
  world().LoadScene(scene);
}

}  // namespace kivo
