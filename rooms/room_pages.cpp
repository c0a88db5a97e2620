#include "rooms/room_pages.h"

#include "core/game_manager.h"
#include "core/main_ui_manager.h"
#include "engine/runtime/log.h"
#include "engine/runtime/registry.h"
#include "rooms/game_room_manager.h"
#include "rooms/product_behaviour.h"
#include "rooms/spawn_manager_game_description.h"

namespace kivo {

namespace {

GameManager* Hub() { return GameManager::instance; }

GameRoomManager* RoomPage(bool played) {
  GameManager* hub = Hub();
  if (!hub) return nullptr;
  Component* page = played ? hub->myContinueGameRoomManager.Get() : hub->myGameRoomManager.Get();
  return dynamic_cast<GameRoomManager*>(page);
}

SpriteRef SpriteOf(const Ref<ui::Image>& image) { return image ? image->sprite : SpriteRef(); }

std::string TextOf(const Ref<ui::Label>& label) { return label ? label->text : std::string(); }

}  // namespace

bool RoomPages::CallOperation(Component* target, std::string_view op, OpValue arg) {
  if (!target) return false;
  const ComponentType* type = ComponentRegistry::Get().Find(target->TypeName());
  const OpInfo* info = type ? type->ops.Find(op) : nullptr;
  if (!info) {
    log::Warning(std::string(target->TypeName()) + " has no operation " + std::string(op) + ".");
    return false;
  }
  std::string error;
  if (!info->invoke(*target, arg, error)) {
    log::Warning(std::string(op) + ": " + error);
    return false;
  }
  return true;
}

SpawnManagerGameDescription* RoomPages::GameDescriptionPage(World& world) {
  if (GameManager* hub = Hub())
    if (auto* page = dynamic_cast<SpawnManagerGameDescription*>(hub->mySpawnManagerGameDescription.Get()))
      return page;
  return world.FindObjectOfType<SpawnManagerGameDescription>(true);
}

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
  for (bool played : {false, true})
    if (GameRoomManager* page = RoomPage(played)) page->partnerUrl = card.partnerUrl;
  GameRoomManager* page = RoomPage(card.isPlayed);
  if (!page) {
    log::Warning("No room page in this screen for room " + card.roomId + ".");
    return;
  }
  page->SetGameRoomData(SpriteOf(card.gameLogo), SpriteOf(card.partnerLogo), SpriteOf(card.itemImg),
                        TextOf(card.ticketCost), TextOf(card.coinCost), card.voucherDescription(),
                        card.itemDescription, card.nameGame, card.roomId, card.isPlayed);
  if (!card.isEndless) OpenPageOf(*page);
}

void RoomPages::EnterEndless(ProductBehaviour& card) {
  std::string scene = std::string(kEndlessScenePrefix) + card.nameGame;
  if (card.isPlayed) {
    card.world().LoadScene(scene);
    return;
  }
  GameManager* hub = Hub();
  if (!hub || !hub->endlessParticipationManager) {
    log::Warning("No endless participation in this screen.");
    return;
  }
  CallOperation(hub->endlessParticipationManager.Get(), "Participate");
  if (GameRoomManager* page = RoomPage(false)) page->sceneName = scene;
}

void RoomPages::ShowClosedRoom(ProductBehaviour& card) {
  GameManager* hub = Hub();
  if (!hub) {
    log::Warning("No page hub in this screen.");
    return;
  }
  if (hub->closedRoomDetails)
    CallOperation(hub->closedRoomDetails.Get(), "setDetailsOfClosedRoom", OpValue{card.roomId});
  hub->GoClosedRoom();
}

}  // namespace kivo
