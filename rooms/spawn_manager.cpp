/*
 * Fills the main screen's lists with cards made from the catalogue. The room lists share one path:
 * fetch the catalogue through Data, choose between the empty-list text and the cards, and build
 * each card through BuildRoomCard or BuildClosedCard. The new, current and closed lists then size
 * their container by arithmetic, from the number of catalogue entries and the height written in
 * the card's prefab. The Spawn methods add cards and remove none, so calling one again adds to
 * what the container already holds.
 */
#include "rooms/spawn_manager.h"

#include <algorithm>

#include "core/game_data.h"
#include "core/json_reader.h"
#include "core/store_keys.h"
#include "engine/runtime/log.h"
#include "engine/runtime/registry.h"
#include "engine/runtime/world.h"
#include "engine/store/local_store.h"
#include "engine/ui/layout_pass.h"
#include "engine/ui/rect_transform.h"
#include "rooms/game_button_behaviour.h"
#include "rooms/list_request.h"
#include "rooms/product_behaviour.h"
#include "rooms/timer_product.h"

namespace kivo {

KIVO_REGISTER_COMPONENT(SpawnManager)

void SpawnManager::Show(const Ref<Object>& o, bool shown) {
  // An unset reference is skipped, so a layout may leave out a text or a panel.
  if (o) o->SetActive(shown);
}

GameData* SpawnManager::Data() const {
  return CatalogueFor(myGameData);
}

void SpawnManager::Start() {
  LocalStore* store = LocalStore::Current();
  // With no store at all the canvas keeps the state it was laid out with; only a store without a
  // photo shows it.
  if (store && store->GetString(keys::kPhoto).empty()) Show(iconsCanvas, true);
}

void SpawnManager::SpawnGameButtons() {
  GameData* data = Data();
  if (!data || !buttonContainer || buttonTemplate.Empty()) return;
  for (auto& game : data->games) {
    Object* tile = world().layouts().Instantiate(buttonTemplate, buttonContainer.Get());
    // The same template serves every tile, so a failure would repeat for the next game; the loop
    // ends instead.
    if (!tile) return;
    auto* button = tile->GetComponentInChildren<GameButtonBehaviour>(true);
    if (!button) {
      log::Error("The game tile template has no GameButtonBehaviour.");
      return;
    }
    button->SetGameData(game->nameGame, game->gameGenre, game->logoGame, game->description);
    button->SetLocked(game->locked);
  }
}

std::shared_ptr<const Game> SpawnManager::GameNamed(std::string_view name) const {
  GameData* data = Data();
  if (!data) return nullptr;
  // The first game wins when two share a name. The result shares ownership, so it stays valid for
  // a card even if the catalogue drops the game.
  auto game = std::find_if(data->games.begin(), data->games.end(),
                           [&](auto& g) { return g->nameGame == name; });
  return game != data->games.end() ? *game : nullptr;
}

// Returns null when no usable card could be made; SpawnEndlessGames and the game description page
// rely on this to number or count only real cards.
ProductBehaviour* SpawnManager::BuildRoomCard(const PrefabRef& templ, Object* container,
                                              std::shared_ptr<const Room> room) {
  if (!container || templ.Empty()) return nullptr;
  Object* card = world().layouts().Instantiate(templ, container);
  if (!card) return nullptr;
  auto* product = card->GetComponentInChildren<ProductBehaviour>(true);
  if (!product) {
    log::Error("The room card template " + templ.name + " has no ProductBehaviour.");
    return nullptr;
  }
  product->myJsonReader.Reset(JsonReader::instance);
  // The name must be read before the next line moves room away. The game is null when the
  // catalogue does not list it, and ShowRoom receives that null.
  std::shared_ptr<const Game> game = GameNamed(room->gameName);
  product->ShowRoom(std::move(room), std::move(game));
  return product;
}

ProductBehaviour* SpawnManager::BuildClosedCard(Object* container,
                                                std::shared_ptr<const ClosedRooms> room) {
  if (!container || closedproductTemplate.Empty()) return nullptr;
  Object* card = world().layouts().Instantiate(closedproductTemplate, container);
  if (!card) return nullptr;
  auto* product = card->GetComponentInChildren<ProductBehaviour>(true);
  if (!product) {
    log::Error("The closed room template has no ProductBehaviour.");
    return nullptr;
  }
  product->myJsonReader.Reset(JsonReader::instance);
  product->ShowClosedRoom(std::move(room));
  return product;
}

// _size is the number of entries already shown: with 30 rooms and a _size of 20, entries 20 to 29
// get cards, and a _size of 30 or more adds none.
void SpawnManager::SpawnProductButtons(int _size) {
  GameData* data = Data();
  if (!data) return;
  if (data->newArrivals.empty()) {
    Show(noProductText, true);
  } else {
    Show(noProductText, false);
    // A negative start is raised to 0 before it becomes a size_t; -1 would otherwise turn into a
    // huge index and skip the whole list.
    for (size_t i = std::max(0, _size); i < data->newArrivals.size(); ++i)
      BuildRoomCard(productTemplate, productContainer.Get(), data->newArrivals[i]);
  }
  // Sized for the full list rather than this page, since cards of earlier pages sit in the same
  // container.
  AdjustContainerSize(productContainer.Get());
}

void SpawnManager::SpawnCurrentGames() {
  GameData* data = Data();
  if (!data) return;
  if (data->currentGames.empty()) {
    Show(noGameText, true);
  } else {
    Show(currentGamesParent, true);
    Show(noGameText, false);
    for (auto& room : data->currentGames)
      BuildRoomCard(productTemplate, currentGamesContainer.Get(), room);
  }
  // Runs for an empty list too. The task hides the panel shown above after half a second, and the
  // closed rooms' panel with it.
  StartTask(HidePanelsLater());
  AdjustContainerSize(currentGamesContainer.Get());
}

void SpawnManager::SpawnEndlessGames() {
  GameData* data = Data();
  if (!data) return;
  if (data->endlessGames.empty()) {
    Show(noEndlessGameText, true);
    return;
  }
  Show(noEndlessGameText, false);
  for (auto& room : data->endlessGames) {
    // Incremented before use, so the first card gets 1. The counter is not reset here: after two
    // rooms, a second call goes on with 3.
    ++endlessGameIndex;
    if (auto* card = BuildRoomCard(endlessproductTemplate, endlessGamesContainer.Get(), room))
      card->endlessIndex = endlessGameIndex;
  }
}

void SpawnManager::SpawnClosedRooms(int _size) {
  GameData* data = Data();
  if (!data) return;
  if (data->closedRooms.empty()) {
    Show(noclosedRoomsText, true);
  } else {
    log::Info("spawning closed rooms ...");
    Show(noclosedRoomsText, false);
    for (size_t i = std::max(0, _size); i < data->closedRooms.size(); ++i)
      BuildClosedCard(closedRoomsContainer.Get(), data->closedRooms[i]);
  }
  AdjustContainerSize(closedRoomsContainer.Get());
}

Task<> SpawnManager::HidePanelsLater() {
  co_await WaitSeconds{0.5};
  Show(currentGamesParent, false);
  Show(closedRoomsParent, false);
}

float SpawnManager::CardHeight() {
  if (cardHeight_) return *cardHeight_;
  // Stored before any reading, so a missing template or prefab is not looked up again at each
  // sizing. Lists are then sized by the gap alone: 5 entries give 350.
  cardHeight_ = 0;
  if (productTemplate.Empty()) return 0;
  std::string error;
  const nlohmann::json* doc =
      world().layouts().File("prefabs/" + productTemplate.name + ".json", error);
  if (!doc) return 0;
  // The card's own rect: its first RectTransform's size.
  if (auto comps = doc->find("components"); comps != doc->end() && comps->is_array()) {
    for (auto& c : *comps) {
      if (c.value("type", "") != "RectTransform") continue;
      // Index 1 of the pair is the height; a size of another shape is passed over.
      auto size = c.find("sizeDelta");
      if (size != c.end() && size->is_array() && size->size() == 2 && (*size)[1].is_number())
        cardHeight_ = (*size)[1].get<float>();
    }
  }
  return *cardHeight_;
}

// A container that is none of the four room lists counts 0 entries and so gets height 0.
void SpawnManager::AdjustContainerSize(Object* container) {
  AdjustContainerSize(container, GetButtonCount(container));
}

// With cards 400 high, 3 entries give (400 + 70) x 3 = 1410, so a gap is counted after the last
// card too.
void SpawnManager::AdjustContainerSize(Object* container, int count) {
  if (!container) return;
  auto& rect = ui::RectOf(*container);
  // Anchored at the top, its width kept: horizontal anchors and width stay as they are, so a
  // list built while hidden (never laid out yet) keeps the width it will have when shown.
  float height = (CardHeight() + kCardGap) * static_cast<float>(count);
  rect.anchorMin = {rect.anchorMin.x, 1};
  rect.anchorMax = {rect.anchorMax.x, 1};
  rect.pivot = {0.5f, 1};
  rect.sizeDelta = {rect.sizeDelta.x, height};
  ui::MarkLayoutDirty(*container);
}

// Identifies the list by comparing container pointers and counts catalogue entries, not children,
// so the result does not depend on how many cards are built.
int SpawnManager::GetButtonCount(Object* container) const {
  GameData* data = Data();
  // The null test also keeps a missing container from matching a list whose own reference is
  // unset.
  if (!data || !container) return 0;
  if (container == productContainer.Get()) return static_cast<int>(data->newArrivals.size());
  if (container == currentGamesContainer.Get()) return static_cast<int>(data->currentGames.size());
  if (container == endlessGamesContainer.Get()) return static_cast<int>(data->endlessGames.size());
  if (container == closedRoomsContainer.Get()) return static_cast<int>(data->closedRooms.size());
  return 0;
}

}  // namespace kivo
