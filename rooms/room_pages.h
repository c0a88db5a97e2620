#pragma once
// Where the room lists reach the main screen's pages: the game description page, the two room
// pages (a room not yet entered, a room already entered), the closed-room page and the endless
// entry, through the screen's page hub and the main screen manager's page switch.
#include <string_view>

#include "engine/runtime/world.h"

namespace kivo {

class SpawnManagerGameDescription;
class ProductBehaviour;

class RoomPages {
 public:
  static SpawnManagerGameDescription* GameDescriptionPage(World& world);
  // Shows the page of the main screen that holds PAGE (a page manager), hiding the others.
  static void OpenPageOf(Component& page);
  // The room page of CARD's room (the continue page for a room already played) gets the
  // card's room and game, and opens unless the card is an endless one; both pages get the
  // partner's link.
  static void ShowRoom(ProductBehaviour& card);
  // An endless card's entry: the endless game at once when played, else through the endless
  // participation.
  static void EnterEndless(ProductBehaviour& card);
  // The closed-room page, filled for CARD's room.
  static void ShowClosedRoom(ProductBehaviour& card);
};

}  // namespace kivo
