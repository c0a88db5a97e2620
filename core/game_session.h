#pragma once
// The game being played: which room (its record, also for a private room that no list holds),
// how its entry was paid, where its score report goes and which screen the session ends on.
// The room pages begin a session before they load a game's scene; every game reads the room
// from here and sends its report through here, never from "roomId" or a queue of its own.
//
//   GameSession::Begin(room, ParticipationMethod::KivoCoins, "Main");
//   GameSession::QueueReport(body);          // the quiz: through the offline score queue
//   GameSession::ReportAddress();            // the platformer's immediate PUT
#include <optional>
#include <string>
#include <string_view>

#include "core/catalogue.h"
#include "core/participation_method.h"

namespace kivo {

class GameSession {
 public:
  static constexpr std::string_view kDefaultEndScene = "Main";

  // Starts a session for ROOM and keeps its id under "roomId" (saved). A room without an id is
  // refused (false).
  static bool Begin(const Room& room, ParticipationMethod paidWith,
                    std::string_view endSceneName = kDefaultEndScene);
  static void End();

  // The session's room; after a restart, the stored "roomId" with the catalogue's record (or a
  // bare record holding only the id when the catalogue lacks it).
  static std::optional<Room> CurrentRoom();
  static std::string RoomId();
  static ParticipationMethod PaidWith() { return paidWith_; }
  static const std::string& EndSceneName() { return endScene_; }
  // The room's score address: the score path followed by the encoded room id.
  static std::string ReportAddress();
  // Queues BODY for the session's room through the offline score queue.
  static bool QueueReport(std::string_view body);

 private:
  static inline std::optional<Room> room_;
  static inline ParticipationMethod paidWith_ = ParticipationMethod::none;
  static inline std::string endScene_{kDefaultEndScene};
};

}  // namespace kivo
