/*
 * Takes a tap on a room card to the page or game scene that fits it. The pages come from
 * GameManager's instance and may be absent, so they are checked before use. ShowRoom and
 * ShowClosedRoom fill their page before they switch to it; EnterEndless begins the game session
 * and then loads the scene or hands over to the endless participation.
 */
#include "rooms/room_pages.h"

#include "core/game_session.h"
#include "core/main_ui_manager.h"
#include "core/scene_names.h"
#include "engine/runtime/log.h"
#include "rooms/game_manager.h"
#include "rooms/game_room_manager.h"
#include "rooms/product_behaviour.h"
#include "rooms/spawn_manager_game_description.h"

namespace kivo {

namespace {

GameManager* Hub() {
  return GameManager::instance;
}

GameRoomManager* RoomPage(bool played) {
  GameManager* hub = Hub();
  if (!hub) return nullptr;
  return played ? hub->myContinueGameRoomManager.Get() : hub->myGameRoomManager.Get();
}

SpriteRef SpriteOf(const Ref<ui::Image>& image) {
  return image ? image->sprite : SpriteRef();
}

}  // namespace

SpawnManagerGameDescription* RoomPages::GameDescriptionPage(World& world) {
  if (GameManager* hub = Hub())
    if (SpawnManagerGameDescription* page = hub->mySpawnManagerGameDescription.Get()) return page;
  return world.FindObjectOfType<SpawnManagerGameDescription>(true);
}

// Climbs from the page manager's object through its parents until it meets one that the main
// screen lists. A manager placed two levels below its page misses twice and matches on the third
// object. If none matches, or the main screen is gone, the object is merely switched on and no
// other page is hidden.
void RoomPages::OpenPageOf(Component& page) {
  MainUiManager* ui = MainUiManager::instance;
  if (ui && !ui->ScreenGone()) {
    for (Object* o = &page.object(); o; o = o->parent())
      for (auto& p : ui->pages)
        if (p == o) {
          ui->OpenPage(o);
          return;
        }
  }
  log::Warning("The page of " + page.object().name() + " is not one of the main screen's pages.");
  page.object().SetActive(true);
}

void RoomPages::ShowRoom(ProductBehaviour& card) {
  // Both pages are given the link before the room is checked, so neither keeps the link of an
  // earlier card.
  for (bool played : {false, true})
    if (GameRoomManager* page = RoomPage(played)) page->partnerUrl = card.partnerUrl;
  GameRoomManager* page = RoomPage(card.isPlayed);
  if (!page) {
    log::Warning("No room page in this screen for room " + card.roomId + ".");
    return;
  }
  if (!card.room) {
    log::Warning("A room card without a room was tapped.");
    return;
  }
  page->ShowRoom(*card.room, card.game.get(), SpriteOf(card.gameLogo), SpriteOf(card.partnerLogo),
                 SpriteOf(card.itemImg));
  // An endless card fills the page without opening it.
  if (!card.isEndless) OpenPageOf(*page);
}

void RoomPages::EnterEndless(ProductBehaviour& card) {
  if (!card.room || card.room->id.empty()) {
    log::Warning("An endless card without a room was tapped.");
    return;
  }
  std::string scene = scenes::EndlessScene(card.nameGame);
  // The room's id is stored first, so the game and its report follow this room and not the
  // one viewed before.
  GameSession::Begin(*card.room, ParticipationMethod::none);
  if (card.isPlayed) {
    // A negative index means the scene is not known, which is caught here before the load.
    if (card.world().SceneIndex(scene) < 0) {
      log::Warning("This room's game cannot be opened (scene \"" + scene + "\").");
      return;
    }
    card.world().LoadScene(scene);
    return;
  }
  GameManager* hub = Hub();
  if (!hub || !hub->endlessParticipationManager) {
    log::Warning("No endless participation in this screen.");
    return;
  }
  // The endless entry has its own scene: the room page's stays the room page's.
  hub->endlessParticipationManager->EnterRoom(*card.room, scene);
}

void RoomPages::ShowClosedRoom(ProductBehaviour& card) {
  GameManager* hub = Hub();
  if (!hub) {
    log::Warning("No page hub in this screen.");
    return;
  }
  if (hub->closedRoomDetails) hub->closedRoomDetails->setDetailsOfClosedRoom(card.roomId);
  hub->GoClosedRoom();
}

}  // namespace kivo
