#pragma once
// The catalogue's list readers: answers of the backend read into the catalogue's records.
// JsonReader, the single picture loader, carries them by deriving from this class.
//
// Each reads the answer text as a JSON array, in order. An empty text or JSON null gives no
// list; the catalogue readers log "Failed to parse games. Invalid JSON format." for it, the
// referral readers stay silent. A text that is not JSON gives no list and an error line.
#include <optional>
#include <string_view>
#include <vector>

#include "core/catalogue.h"

namespace kivo {

class CatalogueReaders {
 public:
  virtual ~CatalogueReaders() = default;

  std::optional<std::vector<Game>> ParseGame(std::string_view jsonString) const;
  std::optional<std::vector<Room>> ParseRoom(std::string_view jsonString) const;
  std::optional<std::vector<RoomWithScoreData>> ParseRoomWithScoreData(
      std::string_view jsonString) const;
  std::optional<std::vector<ClosedRooms>> ParseClosedRoom(std::string_view jsonString) const;
  std::optional<std::vector<UserData>> ParseLeaderBoard(std::string_view jsonString) const;
  std::optional<std::vector<ParrainageReward>> ParseParrainageReward(
      std::string_view jsonString) const;
  std::optional<std::vector<ReferList>> ParseReferList(std::string_view jsonString) const;
};

}  // namespace kivo
