#pragma once
// The list builder of the main screen: one card per catalogue entry, for the games, the new
// rooms, the rooms the player takes part in, the endless rooms and the closed rooms, with an
// empty-list text for each list and list containers sized from the entry count (so the scroll
// view knows the list's length without measuring the cards).
//
// Layout:
//   {"type": "SpawnManager", "buttonTemplate": "@prefab:RoomGameTile",
//    "buttonContainer": "@Canvas/MainPage/Games/Viewport/Content",
//    "productTemplate": "@prefab:RoomCard", "productContainer": "@.../NewRooms/Viewport/Content",
//    "noProductText": "@.../NewRooms/Empty", ...}
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "core/catalogue.h"
#include "engine/runtime/component.h"
#include "engine/runtime/layout.h"
#include "engine/runtime/object.h"

namespace kivo {

class GameData;
class ProductBehaviour;

class SpawnManager : public Component {
  KIVO_COMPONENT(SpawnManager)
 public:
  // Space between two cards of a list, added to the card's height when sizing a container.
  static constexpr float kCardGap = 70;

  Ref<GameData> myGameData;
  Ref<Object> iconsCanvas;
  PrefabRef buttonTemplate;
  Ref<Object> buttonContainer;
  PrefabRef productTemplate;
  Ref<Object> productContainer;
  Ref<Object> productParent;
  Ref<Object> noProductText;
  Ref<Object> currentGamesContainer;
  Ref<Object> currentGamesParent;
  Ref<Object> noGameText;
  PrefabRef endlessproductTemplate;
  Ref<Object> endlessGamesContainer;
  Ref<Object> endlessGamesParent;
  Ref<Object> noEndlessGameText;
  PrefabRef closedproductTemplate;
  Ref<Object> closedRoomsContainer;
  Ref<Object> closedRoomsParent;
  Ref<Object> noclosedRoomsText;
  int endlessGameIndex = 0;

  template <class V>
  void Fields(V& v) {
    v.Field("myGameData", myGameData);
    v.Field("iconsCanvas", iconsCanvas);
    v.Field("buttonTemplate", buttonTemplate);
    v.Field("buttonContainer", buttonContainer);
    v.Field("productTemplate", productTemplate);
    v.Field("productContainer", productContainer);
    v.Field("productParent", productParent);
    v.Field("noProductText", noProductText);
    v.Field("currentGamesContainer", currentGamesContainer);
    v.Field("currentGamesParent", currentGamesParent);
    v.Field("noGameText", noGameText);
    v.Field("endlessproductTemplate", endlessproductTemplate);
    v.Field("endlessGamesContainer", endlessGamesContainer);
    v.Field("endlessGamesParent", endlessGamesParent);
    v.Field("noEndlessGameText", noEndlessGameText);
    v.Field("closedproductTemplate", closedproductTemplate);
    v.Field("closedRoomsContainer", closedRoomsContainer);
    v.Field("closedRoomsParent", closedRoomsParent);
    v.Field("noclosedRoomsText", noclosedRoomsText);
  }
  void Start() override;

  void SpawnGameButtons();
  // Cards for the new rooms from index _size on (earlier pages are on screen already).
  void SpawnProductButtons(int _size);
  void SpawnCurrentGames();
  void SpawnEndlessGames();
  void SpawnClosedRooms(int _size);

  // Height = (card height + gap) x entries of the list that feeds the container.
  void AdjustContainerSize(Object* container);
  void AdjustContainerSize(Object* container, int count);
  int GetButtonCount(Object* container) const;

  // The catalogue: the layout's, else the run's.
  GameData* Data() const;
  // A card for one room (new, current or endless) under CONTAINER, from TEMPLATE.
  ProductBehaviour* BuildRoomCard(const PrefabRef& templ, Object* container,
                                  std::shared_ptr<const Room> room);
  ProductBehaviour* BuildClosedCard(Object* container, std::shared_ptr<const ClosedRooms> room);
  // The catalogue game of that name; none when the catalogue does not list it.
  std::shared_ptr<const Game> GameNamed(std::string_view name) const;

 protected:
  // The height of one card of the room template, read once from its prefab.
  float CardHeight();
  Task<> HidePanelsLater();
  static void Show(const Ref<Object>& o, bool shown);

 private:
  std::optional<float> cardHeight_;
};

}  // namespace kivo
