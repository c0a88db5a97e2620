/*
 * Loads the room's leaderboard, merges in the player's local total and rebuilds the rows on
 * screen. Load runs as a task: it sets the countdown, awaits the backend's answer, parses it into
 * myLeaderboardData, then calls SpawnData for the list and FillUserPlaceHolder for the pinned row.
 * Between loads, Update watches the entries manager and repeats the last two steps when the total
 * changes and the player has a row. shownTotal_ links the two paths: it stays negative until a
 * first list has been parsed, which keeps Update idle.
 */
#include "games/tap/tk_leader_board_manager.h"

#include <cstdio>

#include "core/api.h"
#include "core/catalogue_readers.h"
#include "core/endpoints.h"
#include "core/object_search.h"
#include "core/shaped_text.h"
#include "core/store_keys.h"
#include "engine/runtime/log.h"
#include "engine/runtime/object.h"
#include "engine/runtime/registry.h"
#include "engine/runtime/world.h"
#include "engine/store/local_store.h"
#include "engine/ui/image.h"
#include "engine/ui/label.h"
#include "games/tap/img_manager_tikko.h"
#include "games/tap/tk_colors.h"
#include "games/tap/tk_entries_manager.h"
#include "games/tap/tk_room.h"
#include "rooms/timer_product.h"

namespace kivo {

KIVO_REGISTER_COMPONENT(TKLeaderBoardManager)

namespace {

// A row without the named child, or a child without a label, is left as it is, so templates may
// omit parts.
void SetChildText(Object& row, std::string_view child, std::string_view text) {
  Object* o = FindChildByName(row, child);
  if (auto* label = o ? o->GetComponent<ui::Label>() : nullptr) SetShapedText(label, text);
}

ui::Label* ChildLabel(Object& row, std::string_view child) {
  Object* o = FindChildByName(row, child);
  return o ? o->GetComponent<ui::Label>() : nullptr;
}

// The row's photo, when the player has one and a picture arrives; else the icon stays.
void LoadPhoto(Object& row, const std::string& photo) {
  Object* icon = FindChildByName(row, "Icon");
  auto* image = icon ? icon->GetComponent<ui::Image>() : nullptr;
  if (image && !photo.empty() && ImgManagerTikko::instance)
    ImgManagerTikko::instance->GetText(photo, Ref<ui::Image>(image));
}

// The score background of a leader or of the player's own row, in COLOR; none hides it.
void ShowScoreHolder(Object& row, const ui::StyleColor* color) {
  Object* holder = FindChildByName(row, "ScoreHolder");
  if (!holder) return;
  holder->SetActive(color != nullptr);
  if (auto* image = color ? holder->GetComponent<ui::Image>() : nullptr) image->color = *color;
}

std::string ScoreText(float score) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%g", static_cast<double>(score));
  return buf;
}

}  // namespace

void TKLeaderBoardManager::Start() {
  UpdateLeaderboardDisplay();
}

void TKLeaderBoardManager::Update() {
  if (!entriesManager || shownTotal_ < 0 || entriesManager->totalEntries == shownTotal_) return;
  // Recorded before the row is looked up, so a player without a row costs one search for each new
  // total, not one a frame.
  shownTotal_ = entriesManager->totalEntries;
  if (!RaiseOwnRow(myLeaderboardData, nickname, shownTotal_)) return;
  SpawnData();
  FillUserPlaceHolder();
}

void TKLeaderBoardManager::UpdateLeaderboardDisplay() {
  // One request at a time: a call made while a load is running is dropped, not queued.
  if (loading_) return;
  StartTask(Load());
}

Task<> TKLeaderBoardManager::Load() {
  loading_ = true;
  auto room = TikkoRoom();
  std::optional<double> finish = room ? TikkoRoomFinish(*room) : std::nullopt;
  if (myLeaderBoardCanvas) {
    myLeaderBoardCanvas->object().SetActive(finish.has_value());
    if (finish) {
      myLeaderBoardCanvas->StartTimer(*finish);
      log::Info("Room finishes at " + room->finishDate);
    }
  }
  if (!room) {
    // The flag must be cleared on this way out too, or later refreshes would be refused.
    loading_ = false;
    co_return;
  }
  LocalStore* store = LocalStore::Current();
  nickname = store ? store->GetString(keys::kNickname) : "";
  ApiText answer = co_await Api::GetDataAsync(
      Address(endpoints::kEntriesLeaderboard, Api::PathSegment(room->id)));
  loading_ = false;
  if (!answer) {
    log::Error("Error occurred while retrieving data.");
    co_return;
  }
  log::Info("Received data: " + *answer);
  // Read after the await, so entries won while the request was under way are counted.
  const long long own = entriesManager ? entriesManager->totalEntries : 0;
  // An unreadable answer leaves the old rows on screen and shownTotal_ as it was.
  if (!ParseLeadeaBoardData(myLeaderboardData, *answer, nickname, own)) co_return;
  shownTotal_ = own;
  SpawnData();
  FillUserPlaceHolder();
}

bool TKLeaderBoardManager::ParseLeadeaBoardData(LeaderBoardData& board, std::string_view response,
                                                std::string_view player, long long ownTotal) {
  log::Info("Parsing users...");
  auto rows = CatalogueReaders{}.ParseLeaderBoard(response);
  if (!rows) return false;
  board.usersData = std::move(*rows);
  log::Info("users parsed successfully.");
  // Cleared because the old copy belongs to the previous list; RaiseOwnRow fills it again if the
  // player has a row.
  board.TempUserData = {};
  // RaiseOwnRow ranks the list itself when it succeeds, so SetRanks is called here only when it
  // did not.
  if (!RaiseOwnRow(board, player, ownTotal)) board.SetRanks();
  return true;
}

bool TKLeaderBoardManager::RaiseOwnRow(LeaderBoardData& board, std::string_view player,
                                       long long ownTotal) {
  if (player.empty()) return false;
  bool found = false;
  // Raises the score, never lowers it: with a total of 55, a row at 40 becomes 55 and a row at 60
  // stays. Only the first row with the nickname is touched.
  for (UserData& row : board.usersData) {
    if (row.nickName != player) continue;
    // Entries still queued on this device are the player's too.
    if (row.score < static_cast<float>(ownTotal)) row.score = static_cast<float>(ownTotal);
    found = true;
    break;
  }
  if (!found) return false;
  board.SetRanks();
  // Searched again after ranking, so that the copy carries the new rank.
  for (const UserData& row : board.usersData)
    if (row.nickName == player) {
      board.TempUserData = row;
      break;
    }
  return true;
}

void TKLeaderBoardManager::SpawnData() {
  if (!layoutGroup || leaderboardTemplate.Empty()) return;
  // The children are gathered first, so that destroying them cannot disturb the walk by index.
  std::vector<Object*> old;
  for (size_t i = 0; i < layoutGroup->childCount(); ++i) old.push_back(layoutGroup->GetChild(i));
  for (Object* o : old) world().Destroy(o);
  for (const UserData& row : myLeaderboardData.usersData) {
    Object* o = world().layouts().Instantiate(leaderboardTemplate, layoutGroup.Get());
    if (!o) return;
    SetChildText(*o, "Rank", std::to_string(row.userRank));
    SetChildText(*o, "Name", row.nickName);
    SetChildText(*o, "Score", ScoreText(row.score));
    if (Object* medal = FindChildByName(*o, "Medal")) medal->SetActive(row.userRank == 1);
    if (Object* mine = FindChildByName(*o, "Mine"))
      mine->SetActive(!nickname.empty() && row.nickName == nickname);
    // Without a colour set the rows keep the template's own look, score background included.
    if (const TKColors* colors = TKColors::instance) {
      if (ui::Label* name = ChildLabel(*o, "Name")) name->color = colors->DarkB;
      const bool leader = row.userRank == 1;
      // Passing no colour hides the background on rows below rank 1.
      ShowScoreHolder(*o, leader ? &colors->LightO : nullptr);
      if (ui::Label* rank = ChildLabel(*o, "Rank"); rank && leader) rank->color = colors->DarkO;
    }
    LoadPhoto(*o, row.photo);
  }
}

void TKLeaderBoardManager::FillUserPlaceHolder() {
  if (!userPlaceHolder) return;
  // Points into usersData, so the list must not change before the pinned row is filled.
  const UserData* me = nullptr;
  for (const UserData& row : myLeaderboardData.usersData)
    if (!nickname.empty() && row.nickName == nickname) {
      me = &row;
      break;
    }
  // Hides the pinned row when the nickname is empty or not in the list.
  userPlaceHolder->SetActive(me != nullptr);
  if (!me) return;
  SetChildText(*userPlaceHolder, "Rank", std::to_string(me->userRank));
  SetChildText(*userPlaceHolder, "Name", me->nickName);
  SetChildText(*userPlaceHolder, "Score", ScoreText(me->score));
  if (Object* mine = FindChildByName(*userPlaceHolder, "Mine")) mine->SetActive(true);
  if (const TKColors* colors = TKColors::instance) {
    ShowScoreHolder(*userPlaceHolder, &colors->LightB);
    if (ui::Label* rank = ChildLabel(*userPlaceHolder, "Rank")) rank->color = colors->DarkB;
  }
  LoadPhoto(*userPlaceHolder, me->photo);
}

}  // namespace kivo
