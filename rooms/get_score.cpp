/*
 * Brings a room's progress into the local store and from there onto the labels. GetScoreAndLevel
 * asks the backend and writes the store in its callback, while GetScoreFromCatalogue works at once
 * from the loaded record. Both end in ShowStored, which reads the store and not the answer.
 */
#include "rooms/get_score.h"

#include "core/api.h"
#include "core/constants.h"
#include "core/game_data.h"
#include "core/game_session.h"
#include "core/progress_record.h"
#include "core/store_keys.h"
#include "engine/json/record.h"
#include "engine/runtime/log.h"
#include "engine/runtime/registry.h"
#include "engine/runtime/world.h"
#include "engine/store/local_store.h"

namespace kivo {

KIVO_REGISTER_COMPONENT(GetScore)

void GetScore::OnEnable() {
  if (loadOnEnable) GetScoreAndLevel();
}

void GetScore::GetScoreAndLevel() {
  std::string roomId = GameSession::RoomId();
  // An empty id would leave the address ending in "/participant/", naming no room.
  if (roomId.empty()) {
    log::Warning("No room to read the progress of.");
    return;
  }
  StartTask(Api::GetDataWithLoading(
      Constants::ip + participantPath + Api::PathSegment(roomId), [this](ApiText answer) {
        if (!answer) {
          log::Error("Error occurred while retrieving data.");
          return;
        }
        auto progress = FromJson<ProgressDataBrainko>(*answer);
        if (!progress) {
          log::Error("The room progress does not read: " + progress.error);
          return;
        }
        LocalStore* store = LocalStore::Current();
        if (!store) return;
        // Written only once the answer has been read, so a failed request leaves the stored
        // progress and the labels unchanged.
        store->SetInt(keys::kBonusLevelBrainko, progress->bonusLevel);
        store->SetInt(keys::kLevel, progress->currentLevel);
        store->SetInt(keys::kCurrentScore, progress->score);
        store->SetInt(keys::kHighScoreBrainko, progress->highScore);
        store->Save();
        ShowStored();
      }));
}

void GetScore::GetScoreFromCatalogue() {
  if (!isBrainko) return;
  GameData* data = myGameData ? myGameData.Get() : GameData::instance;
  std::string roomId = GameSession::RoomId();
  auto room = data ? data->FindRoomWithScoreById(roomId) : nullptr;
  if (!room) {
    log::Warning("No room with score data for " + roomId + " in the catalogue.");
    return;
  }
  // A copy, with default values when the room has no score data.
  ScoreData score = room->scoreData.value_or(ScoreData{});
  LocalStore* store = LocalStore::Current();
  if (!store) return;
  // A stored level wins over the catalogue's: with 5 stored and 3 in the record, 5 is kept; with
  // nothing stored, 3 goes into the store.
  if (store->HasKey(keys::kLevel))
    score.currentLevel = store->GetInt(keys::kLevel);
  else
    store->SetInt(keys::kLevel, score.currentLevel);
  // Since score is a copy, the chosen level has to be written back into the catalogue's record.
  if (room->scoreData) room->scoreData->currentLevel = score.currentLevel;
  store->SetInt(keys::kCurrentScore, score.score);
  store->SetInt(keys::kHighScoreBrainko, score.highScore);
  store->Save();
  ShowStored();
}

void GetScore::ShowStored() {
  LocalStore* store = LocalStore::Current();
  if (!store) return;
  if (currentScoreText)
    currentScoreText->SetText(std::to_string(store->GetInt(keys::kCurrentScore)));
  if (highScoreText) highScoreText->SetText(std::to_string(store->GetInt(keys::kHighScoreBrainko)));
}

}  // namespace kivo
