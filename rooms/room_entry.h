#pragma once
// What the room cards need of the participation and closed-room pages, which come with the
// room detail screens: the page hub holds them by these types, and the cards call them
// directly.
#include <string>

#include "core/catalogue.h"
#include "engine/runtime/component.h"

namespace kivo {

// Enters the room its page shows (the endless entry uses it too).
class RoomParticipation : public Component {
 public:
  virtual void Participate() = 0;
  // Enters ROOM at no charge and opens SCENENAME (the endless cards).
  virtual void EnterRoom(const Room& room, std::string sceneName) = 0;
};

// The closed-room page, filled for one room.
class ClosedRoomDetailsPage : public Component {
 public:
  virtual void setDetailsOfClosedRoom(std::string roomId) = 0;
};

}  // namespace kivo
