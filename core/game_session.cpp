/*
 * Keeps the played room in static members and its id in the local store. Begin writes both;
 * CurrentRoom reads the id back and finds the matching record, and both report calls take their
 * room id from it.
 */
#include "core/game_session.h"

#include "core/game_data.h"
#include "core/score_report_sender.h"
#include "core/store_keys.h"
#include "engine/runtime/log.h"
#include "engine/store/local_store.h"

namespace kivo {

bool GameSession::Begin(const Room& room, ParticipationMethod paidWith,
                        std::string_view endSceneName) {
  // Checked before anything is written, so a refused call leaves the earlier session as it was.
  if (room.id.empty()) {
    log::Error("A game session needs a room with an id.");
    return false;
  }
  room_ = room;
  paidWith_ = paidWith;
  endScene_ = endSceneName.empty() ? std::string(kDefaultEndScene) : std::string(endSceneName);
  if (LocalStore* store = LocalStore::Current()) {
    store->SetString(keys::kRoomId, room.id);
    store->Save();
  }
  return true;
}

void GameSession::End() {
  // Resets the members only; the stored id stays, and CurrentRoom goes on answering from it.
  room_.reset();
  paidWith_ = ParticipationMethod::none;
  endScene_ = std::string(kDefaultEndScene);
}

std::optional<Room> GameSession::CurrentRoom() {
  std::string stored;
  if (LocalStore* store = LocalStore::Current()) stored = store->GetString(keys::kRoomId);
  // The stored id is the truth: a wiped store (sign-out) ends the session.
  if (stored.empty()) return std::nullopt;
  // With "7" stored and room "5" in memory, the memory copy is passed over and the catalogue is
  // asked for "7".
  if (room_ && room_->id == stored) return room_;
  if (GameData* data = GameData::instance)
    if (auto found = data->FindRoomById(stored)) return *found;
  Room bare;
  bare.id = stored;
  return bare;
}

std::string GameSession::RoomId() {
  auto room = CurrentRoom();
  return room ? room->id : std::string();
}

std::string GameSession::ReportAddress() {
  return ScoreReportSender::Address(RoomId());
}

bool GameSession::QueueReport(std::string_view body) {
  std::string id = RoomId();
  if (id.empty()) {
    log::Error("No room is being played: the score report was not queued.");
    return false;
  }
  return ScoreReportSender::SendScore(id, body);
}

}  // namespace kivo
