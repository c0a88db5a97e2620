#pragma once
// The catalogue: games, new, current, endless and closed rooms, held once for the whole run
// and never written to the device. Records are shared: a screen that keeps a room keeps it
// valid when its list is read again, and a change to a record shows on every screen. The
// lists are kept per interface language: after a language change the lists of the new
// language show (empty until their first answer), never records written in the old one.
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/catalogue.h"
#include "engine/runtime/component.h"
#include "engine/runtime/world.h"

namespace kivo {

class GameData : public Component, public SingleInstance<GameData> {
  KIVO_COMPONENT(GameData)
 public:
  std::vector<std::shared_ptr<Game>> games;
  std::vector<std::shared_ptr<Room>> newArrivals;
  std::vector<std::shared_ptr<RoomWithScoreData>> currentGames;
  std::vector<std::shared_ptr<Room>> endlessGames;
  std::vector<std::shared_ptr<ClosedRooms>> closedRooms;

  template <class V>
  void Fields(V& v) {
    v.Field("games", games);
    v.Field("newArrivals", newArrivals);
    v.Field("currentGames", currentGames);
    v.Field("endlessGames", endlessGames);
    v.Field("closedRooms", closedRooms);
  }

  void Awake() override { ClaimInstance(); }

  // The catalogue that holds the lists for the whole run. A screen's own reference names
  // the copy that arrived with it, which gives up its role to the one already there.
  static GameData* Live(const Ref<GameData>& own) { return instance ? instance : own.Get(); }

  // Makes the lists those of the language CODE: the current ones are kept for their own
  // language, and CODE's lists come back as they were last read (empty the first time).
  void UseLanguage(std::string_view code);
  const std::string& language() const { return language_; }

  // First record whose id equals roomId exactly: new rooms first, then endless rooms.
  std::shared_ptr<Room> FindRoomById(std::string_view roomId) const;
  std::shared_ptr<RoomWithScoreData> FindRoomWithScoreById(std::string_view roomId) const;
  std::shared_ptr<ClosedRooms> FindClosedRoomById(std::string_view roomId) const;

  // Wraps records read from an answer for the shared lists.
  template <class T>
  static std::vector<std::shared_ptr<T>> Share(std::vector<T> records) {
    std::vector<std::shared_ptr<T>> out;
    out.reserve(records.size());
    for (auto& r : records) out.push_back(std::make_shared<T>(std::move(r)));
    return out;
  }

 private:
  struct Lists {
    std::vector<std::shared_ptr<Game>> games;
    std::vector<std::shared_ptr<Room>> newArrivals;
    std::vector<std::shared_ptr<RoomWithScoreData>> currentGames;
    std::vector<std::shared_ptr<Room>> endlessGames;
    std::vector<std::shared_ptr<ClosedRooms>> closedRooms;
  };
  std::string language_;
  std::map<std::string, Lists, std::less<>> kept_;  // the other languages' lists
};

}  // namespace kivo
