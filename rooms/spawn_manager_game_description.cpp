/*
 * Builds the room lists of a single game when the page is enabled and removes their cards when it
 * is disabled. gameName must be set before that, by AssignData or the layout, because the lists
 * are filtered once, in OnEnable, and a later change does not rebuild them. Cards come from the
 * base class's builders, and each list counts the cards it really obtained to choose its empty
 * text and its height.
 */
#include "rooms/spawn_manager_game_description.h"

#include <algorithm>
#include <vector>

#include "core/game_data.h"
#include "core/shaped_text.h"
#include "engine/runtime/log.h"
#include "engine/runtime/registry.h"
#include "engine/runtime/world.h"
#include "rooms/product_behaviour.h"

namespace kivo {

KIVO_REGISTER_COMPONENT(SpawnManagerGameDescription)

void SpawnManagerGameDescription::AssignData(SpriteRef _gameLogo, std::string_view _gameDescription,
                                             std::string_view _gameName) {
  if (gameLogo) gameLogo->sprite = std::move(_gameLogo);
  SetShapedText(gameDescription.Get(), _gameDescription);
  gameName = std::string(_gameName);
}

bool SpawnManagerGameDescription::Matches(std::string_view roomGame) const {
  GameData* data = Data();
  // A page whose game is not in the catalogue matches no room, so its lists show their empty
  // texts.
  if (!data || roomGame != gameName) return false;
  return std::any_of(data->games.begin(), data->games.end(),
                     [&](auto& g) { return g->nameGame == roomGame; });
}

void SpawnManagerGameDescription::OnEnable() {
  // The three builders use Data() without testing it, so this check has to come first.
  if (!Data()) return;
  SpawnCurrentGamesOfGame();
  SpawnClosedRoomsOfGame();
  SpawnProductButtonsOfGame();
}

void SpawnManagerGameDescription::SpawnCurrentGamesOfGame() {
  Show(noGameText, false);
  int built = 0;
  // The card is built inside the condition, only for a matching room; a failed build is not
  // counted and can leave the empty text showing.
  for (auto& room : Data()->currentGames)
    if (Matches(room->gameName) &&
        BuildRoomCard(productTemplate, currentGamesContainer.Get(), room))
      ++built;
  if (built == 0) Show(noGameText, true);
  // The task also hides the closed rooms' panel, so SpawnClosedRoomsOfGame starts none of its own.
  StartTask(HidePanelsLater());
  // Sized for the cards of this game, not the whole list, so the page ends with its cards.
  AdjustContainerSize(currentGamesContainer.Get(), built);
}

void SpawnManagerGameDescription::SpawnClosedRoomsOfGame() {
  Show(noclosedRoomsText, false);
  int built = 0;
  for (auto& room : Data()->closedRooms) {
    if (!Matches(room->gameName)) continue;
    log::Info(room->gameName);
    if (BuildClosedCard(closedRoomsContainer.Get(), room)) ++built;
  }
  if (built == 0) Show(noclosedRoomsText, true);
  AdjustContainerSize(closedRoomsContainer.Get(), built);
}

void SpawnManagerGameDescription::SpawnProductButtonsOfGame() {
  Show(noProductText, false);
  int built = 0;
  for (auto& room : Data()->newArrivals)
    if (Matches(room->gameName) && BuildRoomCard(productTemplate, productContainer.Get(), room))
      ++built;
  if (built == 0) Show(noProductText, true);
  AdjustContainerSize(productContainer.Get(), built);
}

void SpawnManagerGameDescription::RemoveCards(Object* container) {
  if (!container) return;
  // Collected first, so the walk over the children does not depend on what Destroy does to that
  // list.
  std::vector<Object*> cards;
  // A child with a Label of its own is taken for an empty-list text and kept, so a card template
  // must not carry a Label on its root object.
  for (auto& child : container->children())
    if (!child->GetComponent<ui::Label>() && !child->IsDestroying()) cards.push_back(child.get());
  for (Object* card : cards) card->world().Destroy(card);
}

// Without this the next OnEnable would add a second set of cards beside the first.
void SpawnManagerGameDescription::OnDisable() {
  RemoveCards(currentGamesContainer.Get());
  RemoveCards(closedRoomsContainer.Get());
  RemoveCards(productContainer.Get());
}

}  // namespace kivo
