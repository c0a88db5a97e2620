/*
 * Loads the room's leaderboard in a coroutine while Update watches its progress each frame. Begin
 * starts an attempt, Load fetches and publishes the board and the best score, and the two load
 * flags tell Update to hide the canvas or, after tryAgain, to open the run. Each attempt carries a
 * generation number, so an answer that belongs to an older attempt is dropped. Failures and the
 * timeout meet in Fail, which shows the failed panel once per attempt.
 */
#include "games/platformer/zumbo_loading.h"

#include <cstdio>
#include <vector>

#include "core/api.h"
#include "core/constants.h"
#include "core/game_session.h"
#include "core/leader_board_data.h"
#include "core/object_search.h"
#include "core/scene_names.h"
#include "core/shaped_text.h"
#include "core/store_keys.h"
#include "core/text_join.h"
#include "engine/runtime/log.h"
#include "engine/runtime/registry.h"
#include "engine/runtime/world.h"
#include "engine/store/local_store.h"
#include "engine/ui/label.h"
#include "games/platformer/my_scene_manager_zumbo.h"
#include "games/platformer/tutorial_manager_zumbo.h"
#include "games/platformer/zumbo_best.h"

namespace kivo::zumbo {

KIVO_REGISTER_COMPONENT(zumboLoading)

namespace {

std::string ScoreText(float score) {
  // Rounds to a whole number: 1234.6 becomes "1235". Output beyond 31 characters would be cut, not
  // overrun the buffer.
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.0f", static_cast<double>(score));
  return buf;
}

void SetChildText(Object& row, std::string_view child, std::string_view text) {
  Object* o = FindChildByName(row, child);
  if (auto* label = o ? o->GetComponent<ui::Label>() : nullptr) SetShapedText(label, text);
}

}  // namespace

std::string zumboLoading::DidLoadLayout() {
  if (size < 1) return "zumboLoading.size must be at least 1";
  // Written as a negated comparison so that NaN is refused too.
  if (!(waitSeconds > 0)) return "zumboLoading.waitSeconds must be above 0";
  if (shownRows < 0) return "zumboLoading.shownRows must not be negative";
  return {};
}

void zumboLoading::Start() {
  Begin();
}

void zumboLoading::Begin() {
  // Makes any Load still waiting for an answer stale before the flags are reset for the new one.
  ++generation_;
  failed_ = false;
  leaderBoardLoad = false;
  scoreLoad = false;
  if (failedPanel) failedPanel->SetActive(false);
  // Measured in real time, so a changed time scale cannot stretch the wait.
  deadline_ = world().time().RealtimeSinceStartup() + waitSeconds;
  StartTask(Load(generation_));
}

void zumboLoading::Reload() {
  object().SetActive(true);
  Begin();
}

void zumboLoading::Back() {
  // A Load still in flight sees the new number when it resumes and stops before touching the board
  // or the store.
  ++generation_;
  world().LoadScene(std::string(scenes::kMain));
}

// Only records the wish to play. With the board already loaded, the reactivated Update opens the
// run on its next pass; after a failure a new attempt has to start first.
void zumboLoading::tryAgain(std::string mode) {
  modegame = std::move(mode);
  retry = true;
  object().SetActive(true);
  if (failed_) Begin();
}

void zumboLoading::Fail(int generation, const char* why) {
  // Ignores stale attempts and repeats. The generation stays the same here, so an answer arriving
  // after the timeout can still complete the load.
  if (generation != generation_ || failed_) return;
  failed_ = true;
  log::Error(why);
  if (failedPanel) failedPanel->SetActive(true);
}

Task<> zumboLoading::Load(int generation) {
  const std::string roomId = GameSession::RoomId();
  LeaderBoardData& board = ZumboLeaderBoardData();
  if (roomId.empty()) {
    // Nothing to rank against: the lobby opens with the stored results only.
    log::Warning("zumboLoading: no room is being played; no leaderboard to load");
    board.Clear();
    leaderBoardLoad = scoreLoad = true;
    ShowBoard(0);
    co_return;
  }
  auto address = [&](int rows) {
    return Join({Constants::ip, leadearBoardUrl, Api::PathSegment(roomId), "?page=",
                 std::to_string(LeaderBoardData::kFirstPage), "&size=", std::to_string(rows)});
  };
  std::string url = address(size);
  log::Info(url);
  ApiAnswer first = Api::GetDataAsync(url);
  ApiText answer = co_await first;
  // Checked after each wait, because Reload or Back may have run in the meantime.
  if (generation != generation_) co_return;
  if (!answer) {
    Fail(generation, "Error occurred while retrieving data.");
    co_return;
  }
  // Filled apart from the shared board, so a failed or stale request leaves the previous board
  // whole.
  LeaderBoardData fresh;
  if (fresh.AddPage(*answer, true) == LeaderBoardData::PageResult::Unreadable) {
    Fail(generation, "zumboLoading: the leaderboard answer could not be read");
    co_return;
  }
  fresh.SetRanks();
  // Once at most: the rows should reach the player, whose rival is the row just above.
  if (std::optional<int> reask = fresh.ReaskSize(false)) {
    url = address(*reask);
    log::Info(url);
    ApiAnswer again = Api::GetDataAsync(url);
    ApiText longer = co_await again;
    if (generation != generation_) co_return;
    if (longer && fresh.AddPage(*longer, true) == LeaderBoardData::PageResult::Rows) {
      fresh.SetRanks();
    } else {
      log::Warning("zumboLoading: the longer leaderboard did not come; the first rows stay");
    }
  }
  board = std::move(fresh);
  LocalStore* store = LocalStore::Current();
  if (board.currentPlayerData) {
    board.TempUserData.nickName = board.currentPlayerData->nickName;
    board.TempUserData.score = board.currentPlayerData->score;
  }
  leaderBoardLoad = true;
  // The score is a float and the cast drops its fraction. A player without an entry counts as 0.
  const int serverBest =
      board.currentPlayerData ? static_cast<int>(board.currentPlayerData->score) : 0;
  const int best = LobbyBest(roomId, serverBest);
  // StoreBest only sets the values; the Save below writes them.
  StoreBest(roomId, best);
  if (store) store->Save();
  // Set last, since Update acts once both flags are true.
  scoreLoad = true;
  ShowBoard(best);
}

void zumboLoading::ShowBoard(int best) {
  const LeaderBoardData& board = ZumboLeaderBoardData();
  if (rows && !rowTemplate.Empty()) {
    // The children are gathered first so that the list is not walked by index while they are being
    // destroyed.
    std::vector<Object*> old;
    for (size_t i = 0; i < rows->childCount(); ++i) old.push_back(rows->GetChild(i));
    for (Object* o : old) world().Destroy(o);
    const std::string me = board.currentPlayerData ? board.currentPlayerData->nickName : "";
    int shown = 0;
    for (const UserData& row : board.usersData) {
      if (shown++ >= shownRows) break;
      Object* o = world().layouts().Instantiate(rowTemplate, rows.Get());
      if (!o) break;
      SetChildText(*o, "Rank", std::to_string(row.userRank));
      SetChildText(*o, "Name", row.nickName);
      SetChildText(*o, "Score", ScoreText(row.score));
      // The test for an empty name keeps nameless rows from being marked when the player has no
      // entry.
      if (Object* mine = FindChildByName(*o, "Mine"))
        mine->SetActive(!me.empty() && row.nickName == me);
    }
  }
  const int rank = board.currentPlayerData ? board.currentPlayerData->rank : 0;
  if (myRankText) myRankText->SetText(rank > 0 ? std::to_string(rank) : "-");
  if (myBestText) myBestText->SetText(std::to_string(best));
}

void zumboLoading::Update() {
  // Set on every pass, so the condition below really rests on the two flags from Load.
  leaderboardFullyCharged = true;
  if (leaderBoardLoad && scoreLoad && leaderboardFullyCharged) {
    if (!retry) {
      object().SetActive(false);
      return;
    }
    retry = false;
    // The tutorial reads its scene names from these statics, so they are set before the scene
    // changes.
    TutorialManagerZumbo::SceneToGoTo = kRunScene;
    TutorialManagerZumbo::SceneToGoBackTo = modegame;
    world().LoadScene(kRunScene);
    return;
  }
  if (!failed_ && world().time().RealtimeSinceStartup() >= deadline_)
    Fail(generation_, "zumboLoading: the leaderboard did not come in time");
}

}  // namespace kivo::zumbo
