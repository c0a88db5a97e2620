#pragma once
// The main screen's page hub: the main page, the room page, the continue page and the
// closed-room page, the references the room screens share, and the interface language,
// restored from the store each time the hub is enabled.
//
// Layout: {"type": "GameManager", "MainPage": "@...", "GameRoomPage": "@...",
//          "continueGameRoomPage": "@...", "ClosedGameRoomPage": "@...",
//          "localeEN": "EN", "localeFR": "FR", "localeAR": "AR"}
// and back buttons bound to "GoMain", room cards to "GoGameRoom" and the like.
#include <string>

#include "engine/runtime/component.h"
#include "engine/runtime/object.h"
#include "rooms/room_entry.h"

namespace kivo {

class MainUiManager;
class GameRoomManager;
class SpawnManagerGameDescription;

class GameManager : public Component {
  KIVO_COMPONENT(GameManager)
 public:
  // The hub enabled most recently.
  static inline GameManager* instance = nullptr;

  Ref<Object> MainPage;
  Ref<Object> GameRoomPage;
  Ref<Object> continueGameRoomPage;
  Ref<Object> ClosedGameRoomPage;
  Ref<GameRoomManager> myGameRoomManager;
  Ref<GameRoomManager> myContinueGameRoomManager;
  Ref<SpawnManagerGameDescription> mySpawnManagerGameDescription;
  Ref<MainUiManager> myMainUiManager;
  Ref<RoomParticipation> myParticipationManager;
  Ref<RoomParticipation> endlessParticipationManager;
  Ref<ClosedRoomDetailsPage> closedRoomDetails;
  // Locale codes; their display names are what the store keeps under "appLanguage".
  std::string localeEN = "EN";
  std::string localeFR = "FR";
  std::string localeAR = "AR";

  template <class V>
  void Fields(V& v) {
    v.Field("MainPage", MainPage);
    v.Field("GameRoomPage", GameRoomPage);
    v.Field("continueGameRoomPage", continueGameRoomPage);
    v.Field("ClosedGameRoomPage", ClosedGameRoomPage);
    v.Field("myGameRoomManager", myGameRoomManager);
    v.Field("myContinueGameRoomManager", myContinueGameRoomManager);
    v.Field("mySpawnManagerGameDescription", mySpawnManagerGameDescription);
    v.Field("myMainUiManager", myMainUiManager);
    v.Field("myParticipationManager", myParticipationManager);
    v.Field("endlessParticipationManager", endlessParticipationManager);
    v.Field("closedRoomDetails", closedRoomDetails);
    v.Field("localeEN", localeEN);
    v.Field("localeFR", localeFR);
    v.Field("localeAR", localeAR);
    v.Op("GoMain", &GameManager::GoMain);
    v.Op("GoGameRoom", &GameManager::GoGameRoom);
    v.Op("GoContinueGameRoom", &GameManager::GoContinueGameRoom);
    v.Op("GoClosedRoom", &GameManager::GoClosedRoom);
  }
  std::string DidLoadLayout() override;
  void OnEnable() override;
  void OnDestroy() override;

  void GoMain();
  void GoGameRoom();
  void GoContinueGameRoom();
  void GoClosedRoom();

  // Selects the locale whose display name the store keeps under "appLanguage" (EN, then FR,
  // then AR) and keeps that name again; no match changes nothing.
  void RestoreLanguage();
};

}  // namespace kivo
