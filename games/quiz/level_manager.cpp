/*
 * Finds the quiz room, fills the level screen from it and loads what the quiz and leaderboard
 * need. Start runs Open, which settles on a room, refreshing the catalogue if needed, and then
 * calls Show. Show hands the room and level to QuizzManager's shared fields, draws the buttons,
 * scores and prize, and starts the fetches as separate tasks. Leaderboard pages gather in one
 * static board, and LoadPage redraws the list from it after each page that brings rows. Once the
 * pinned row is filled, Update decides on each frame whether it shows.
 */
#include "games/quiz/level_manager.h"

#include <algorithm>
#include <cstdio>

#include "core/api.h"
#include "core/constants.h"
#include "core/game_data.h"
#include "core/game_session.h"
#include "core/json_reader.h"
#include "core/object_search.h"
#include "core/shaped_text.h"
#include "core/store_keys.h"
#include "core/text_join.h"
#include "engine/runtime/log.h"
#include "engine/runtime/object.h"
#include "engine/runtime/registry.h"
#include "engine/runtime/world.h"
#include "engine/store/local_store.h"
#include "engine/text/localization.h"
#include "engine/ui/rect_transform.h"
#include "games/quiz/question_source.h"
#include "games/quiz/quizz_manager.h"

namespace kivo {

KIVO_REGISTER_COMPONENT(LevelManager)

LeaderBoardData& LevelManager::myLeaderboardData() {
  // Built on first use and shared by every LevelManager, so it outlives the screen;
  // LoadLeaderboard clears it before loading.
  static LeaderBoardData data;
  return data;
}

std::shared_ptr<RoomWithScoreData> LevelManager::FindRoom() {
  const std::string roomId = GameSession::RoomId();
  if (roomId.empty()) return nullptr;
  // The shared currentRoom may be left from an earlier quiz, so it counts only if its id matches
  // the open session's room.
  if (QuizzManager::currentRoom && QuizzManager::currentRoom->id == roomId)
    return QuizzManager::currentRoom;
  GameData* data = GameData::instance;
  return data ? data->FindRoomWithScoreById(roomId) : nullptr;
}

void LevelManager::Start() {
  StartTask(Open());
}

Task<> LevelManager::Open() {
  room_ = FindRoom();
  // Without fillgames there is no refresh, and the screen goes on with the room it has.
  if ((!room_ || refreshCurrentGames) && fillgames) {
    // A catalogue refresh that never answers must not keep the screen waiting for ever: after
    // the limit the screen goes on with what it knows.
    fillgames->finishedGettingGames = false;
    // The flag is cleared before the request starts; a true left by an earlier load would end the
    // wait below at once.
    fillgames->StartTask(fillgames->StartGetData(false));
    const double until = world().time().RealtimeSinceStartup() + catalogueWaitSeconds;
    // Only plain captures: GCC 12 may destroy a temporary awaitable twice.
    co_await WaitUntil{[this, until] {
      // The reference is tested again on each check because the list may go away during the wait.
      return !fillgames || fillgames->finishedGettingGames ||
             world().time().RealtimeSinceStartup() >= until;
    }};
    // If the refreshed catalogue does not have the room, the one found before the wait is kept.
    if (auto fresh = FindRoom()) room_ = fresh;
  }
  if (!room_) {
    // A room just paid for may be in no list yet: the session's record, with no progress,
    // opens at level 1.
    if (std::optional<Room> session = GameSession::CurrentRoom()) {
      auto fresh = std::make_shared<RoomWithScoreData>();
      // Copies just the Room part; the progress stays as a new RoomWithScoreData has it.
      static_cast<Room&>(*fresh) = *session;
      room_ = fresh;
    }
  }
  Show();
}

void LevelManager::Show() {
  // Everything after this block uses room_ without a test, so the method must leave here when
  // there is none.
  if (!room_) {
    log::Error("The level screen has no room to show: no game session is open.");
    for (auto& l : levels) {
      if (l) l->object().SetActive(false);
    }
    if (partnerLevel) partnerLevel->object().SetActive(false);
    return;
  }
  // Room and level are set before the buttons open, since the quiz scene is entered through them
  // and a partner press keeps myLevel as set here.
  QuizzManager::currentRoom = room_;
  const LevelScreenState state = OpenLevels(*room_);
  QuizzManager::myLevel = state.myLevel;
  if (noLevelsFeedback) noLevelsFeedback->SetActive(state.noLevelsLeft);
  for (auto& l : levels) {
    if (l) l->Apply(RegularLevelButton(l->level, state.myLevel));
  }
  if (partnerLevel) {
    partnerLevel->partnerId = room_->partnerId;
    // The address must be in place before ShowPartnerPicture reads it; a room without details or a
    // bonus level gives an empty one, and no download starts.
    partnerLevel->partnerLevelUrl =
        room_->details && room_->details->bonusLevel ? *room_->details->bonusLevel : "";
    partnerLevel->Apply(PartnerLevelButton(*room_, !room_->partnerId.empty()));
    partnerLevel->ShowPartnerPicture();
  }
  ShowProgress();
  UpdateGiftPanel();
  if (myLeaderBoardCanvas) {
    // A finish date that cannot be parsed starts no countdown.
    if (auto end = TimerProduct::ParseDate(room_->finishDate))
      myLeaderBoardCanvas->StartTimer(*end);
  }
  // These tasks are started, not awaited, so a slow or failed fetch does not hold up the others.
  StartTask(FetchSet(false));
  if (!room_->partnerId.empty()) StartTask(FetchSet(true));
  StartTask(LoadLeaderboard());
}

void LevelManager::ShowProgress() {
  // This refers to the room's own record, so the raised best score stays in it: score 120 with
  // best 90 stores and shows 120 for both. scoreData must not be null here.
  ScoreData& progress = *room_->scoreData;
  // The best score is never shown below the room's score.
  progress.highScore = std::max(progress.highScore, progress.score);
  if (currentScoreText) currentScoreText->SetText(std::to_string(progress.score));
  if (highScoreText) highScoreText->SetText(std::to_string(progress.highScore));
}

void LevelManager::UpdateGiftPanel() {
  if (room_->product) {
    if (productTitle) SetShapedText(productTitle.Get(), room_->product->productName);
    if (productDescription) SetShapedText(productDescription.Get(), room_->product->description);
  }
  if (!JsonReader::instance) return;
  auto show = [](Ref<ui::Image> image) {
    // The image reference is captured by value because the callback may run after this method has
    // returned. A failed download leaves the picture as it was.
    return [image](std::shared_ptr<const Sprite> s) {
      if (s && image) image->sprite = SpriteRef(s);
    };
  };
  if (productImage && room_->product && !room_->product->itemImage.empty())
    JsonReader::instance->DownloadImage(room_->product->itemImage, show(productImage));
  if (productPartnerImage && !room_->partnerLogo.empty())
    JsonReader::instance->DownloadImage(room_->partnerLogo, show(productPartnerImage));
}

Task<> LevelManager::FetchSet(bool partner) {
  LocalStore* store = LocalStore::Current();
  const std::string language =
      QuestionsLanguageCode(store ? store->GetString(keys::kQuestionsLanguage) : "",
                            text::Localization::Shared().SelectedCode());
  // The path ends in the partner's id or the language, then the question count: with the default
  // fields, partner "p1" gives /app/quiz/p1/11 after the host.
  const std::string which = partner ? room_->partnerId : language;
  const std::string url = Join({Constants::ip, quizzDataurl, which, "/", nbOfQuestions});
  log::Info(url);
  // A partner's path names no language: the header asks for the player's.
  ApiAnswer request = partner ? Api::GetDataWithHeadersAsync(url, {{"Accept-Language", language}})
                              : Api::GetDataAsync(url);
  ApiText answer = co_await request;
  if (!answer) {
    log::Error("Error occurred while retrieving data.");
    co_return;
  }
  auto set = ParseQuizzData(*answer);
  // An answer that cannot be parsed leaves before Store, so the set held until now is not
  // replaced.
  if (!set) co_return;
  // The source is made from the value requested, so a language change during the wait cannot
  // mislabel the set.
  if (partner) {
    QuizzData::Partner().Store(std::move(*set), QuizzData::PartnerSource(which));
  } else {
    QuizzData::Regular().Store(std::move(*set), QuizzData::LanguageSource(which));
  }
}

Task<> LevelManager::LoadLeaderboard() {
  myLeaderboardData().Clear();
  // The paging system's size wins over this screen's own, because the first page and the later
  // ones must be cut to the same size to join up.
  const int size = myPaginationSystem ? myPaginationSystem->paginationSize : paginationSize;
  Task<bool> first = LoadPage(LeaderBoardData::kFirstPage, size);
  const bool more = co_await first;
  if (!myPaginationSystem) co_return;
  if (more) {
    // Page one is loaded here, so scrolling goes on from the one after it.
    myPaginationSystem->pageNumber = LeaderBoardData::kFirstPage + 1;
  } else {
    myPaginationSystem->SwitchOff();
  }
}

Task<> LevelManager::FetchNextPage(PaginationSystem& paging) {
  // The paging component may be destroyed during the await, so it is held through a Ref and tested
  // before use, not reached through the parameter.
  Ref<PaginationSystem> keep(&paging);
  Task<bool> page = LoadPage(paging.pageNumber, paging.paginationSize);
  const bool more = co_await page;
  if (!keep) co_return;
  if (more) {
    // The number moves on after a page with rows, so no page is skipped.
    keep->pageNumber += 1;
  } else {
    // A failed page, or one past the end: no further page, and the rows shown stay.
    keep->SwitchOff();
  }
}

Task<bool> LevelManager::LoadPage(int page, int size) {
  if (!room_) co_return false;
  const std::string url = Join({Constants::ip, leadearBoardUrl, room_->id,
                                "?page=", std::to_string(page), "&size=", std::to_string(size)});
  log::Info(url);
  ApiAnswer request = Api::GetDataAsync(url);
  ApiText answer = co_await request;
  if (!answer) {
    log::Error("Error occurred while retrieving data.");
    co_return false;
  }
  LeaderBoardData& board = myLeaderboardData();
  const auto result = board.AddPage(*answer, page == LeaderBoardData::kFirstPage);
  // Any result without rows ends paging and leaves the list undrawn.
  if (result != LeaderBoardData::PageResult::Rows) co_return false;
  // The order matters: SpawnData prints the ranks set here, and FillUserPlaceHolder then looks for
  // the player's row among the rows just built.
  board.SetRanks();
  SpawnData();
  FillUserPlaceHolder();
  co_return true;
}

namespace {

void SetChildText(Object& row, std::string_view child, std::string_view text) {
  // A row template may leave out a child or its label; that text is then skipped.
  Object* o = FindChildByName(row, child);
  if (auto* label = o ? o->GetComponent<ui::Label>() : nullptr) SetShapedText(label, text);
}

std::string ScoreText(float score) {
  char buf[32];
  // %g drops needless decimals: 12.0 gives "12" and 12.5 gives "12.5".
  std::snprintf(buf, sizeof buf, "%g", static_cast<double>(score));
  return buf;
}

}  // namespace

void LevelManager::SpawnData() {
  if (!layoutGroup || leaderboardTemplate.Empty()) return;
  std::vector<Object*> old;
  // The children are collected before any is destroyed, so the walk by index does not depend on
  // when Destroy changes the list.
  for (size_t i = 0; i < layoutGroup->childCount(); ++i) old.push_back(layoutGroup->GetChild(i));
  for (Object* o : old) world().Destroy(o);
  const LeaderBoardData& board = myLeaderboardData();
  const std::string me = board.currentPlayerData ? board.currentPlayerData->nickName : "";
  // The whole board is drawn again, not just the new page, so earlier rows get their current ranks
  // too.
  for (const UserData& row : board.usersData) {
    Object* o = world().layouts().Instantiate(leaderboardTemplate, layoutGroup.Get());
    if (!o) return;
    SetChildText(*o, "Rank", std::to_string(row.userRank));
    SetChildText(*o, "Name", row.nickName);
    SetChildText(*o, "Score", ScoreText(row.score));
    // The top three wear their medal; the player's own row is marked.
    if (Object* medal = FindChildByName(*o, "Medal")) medal->SetActive(row.userRank <= 3);
    // The own row is matched by nickname; an empty nickname marks none.
    if (Object* mine = FindChildByName(*o, "Mine"))
      mine->SetActive(!me.empty() && row.nickName == me);
  }
}

void LevelManager::FillUserPlaceHolder() {
  if (!userPlaceHolder) return;
  const LeaderBoardData& board = myLeaderboardData();
  if (!board.currentPlayerData) {
    userPlaceHolder->SetActive(false);
    return;
  }
  const CurrentPlayerData& me = *board.currentPlayerData;
  SetChildText(*userPlaceHolder, "Rank", std::to_string(me.rank));
  SetChildText(*userPlaceHolder, "Name", me.nickName);
  SetChildText(*userPlaceHolder, "Score", ScoreText(me.score));
  // From here on Update may switch the row; before that, it could show without the player's data.
  pinnedFilled_ = true;
  UpdatePinnedRow();
}

void LevelManager::Update() {
  if (pinnedFilled_) UpdatePinnedRow();
}

// The pinned row stands in for the player's own row while that row is out of view: hidden
// while at least half of the own row shows inside the list's viewport, shown otherwise (the
// own row not loaded yet, scrolled away, or the player beyond the pages loaded).
void LevelManager::UpdatePinnedRow() {
  if (!userPlaceHolder || !layoutGroup) return;
  const LeaderBoardData& board = myLeaderboardData();
  if (!board.currentPlayerData) {
    userPlaceHolder->SetActive(false);
    return;
  }
  const Object* viewport = layoutGroup->parent();
  const auto* viewRect = viewport ? viewport->GetComponent<ui::RectTransform>() : nullptr;
  bool ownRowInView = false;
  // Without a viewport rectangle the own row counts as out of view, so the pinned row shows.
  if (viewRect) {
    const Rect view = viewRect->CanvasRect();
    for (const auto& child : layoutGroup->children()) {
      const Object* mine = FindChildByName(*child, "Mine");
      const auto* rowRect = child->GetComponent<ui::RectTransform>();
      // Passes over inactive rows and those whose "Mine" mark is off, so the first row marked as
      // the player's decides.
      if (!child->activeSelf() || !mine || !mine->activeSelf() || !rowRect) continue;
      const Rect row = rowRect->CanvasRect();
      const Rect seen = ui::Intersect(row, view);
      // For a row 80 high, 40 visible counts as in view and 39 does not. The height test keeps a
      // row not yet laid out from passing as 0 >= 0.
      ownRowInView = row.height > 0 && seen.height >= row.height / 2 && seen.width > 0;
      break;
    }
  }
  // The pinned row must be the opposite of ownRowInView, so equal values mean it has to flip;
  // otherwise SetActive is not called on that frame.
  if (userPlaceHolder->activeSelf() == ownRowInView) userPlaceHolder->SetActive(!ownRowInView);
}

}  // namespace kivo
