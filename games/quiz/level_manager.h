#pragma once
// The level screen ("Levels") of a quiz room: where the player stands in the room, the seven
// level buttons and the partner level, "NoLevelFeedback" once the levels are played, the room's
// score and best score, the prize panel, the countdown to the room's end, the room's
// leaderboard with the player's pinned row, and the fetch of the question sets the quiz will
// play.
//
// The room is the one the quiz was opened for (QuizzManager::currentRoom), else the catalogue's
// room of the stored room id; a room found nowhere leaves the screen empty with a log line.
//
// Layout: {"type": "LevelManager", "levels": ["@.../Level1#Level", ...],
//          "partnerLevel": "@...#Level", "noLevelsFeedback": "@.../NoLevelFeedback",
//          "leaderboardTemplate": "@prefab:QuizLeaderRow", "layoutGroup": "@.../Rows", ...}
#include <memory>
#include <string>
#include <vector>

#include "core/catalogue.h"
#include "core/leader_board_data.h"
#include "core/page_source.h"
#include "core/pagination_system.h"
#include "engine/runtime/component.h"
#include "engine/runtime/layout.h"
#include "engine/ui/image.h"
#include "engine/ui/label.h"
#include "games/quiz/level.h"
#include "rooms/fill_current_games.h"
#include "rooms/timer_product.h"

namespace kivo {

class LevelManager : public PageSource {
  KIVO_COMPONENT(LevelManager)
 public:
  std::vector<Ref<Level>> levels;
  Ref<Level> partnerLevel;
  Ref<Object> noLevelsFeedback;
  Ref<ui::Label> currentScoreText;
  Ref<ui::Label> highScoreText;
  Ref<ui::Label> productTitle;
  Ref<ui::Label> productDescription;
  Ref<ui::Image> productImage;
  Ref<ui::Image> productPartnerImage;
  Ref<TimerProduct> myLeaderBoardCanvas;
  PrefabRef leaderboardTemplate;
  Ref<Object> layoutGroup;
  // The player's pinned row: children "Rank", "Name" and "Score" with labels.
  Ref<Object> userPlaceHolder;
  std::string quizzDataurl = "/app/quiz/";
  std::string nbOfQuestions = "11";
  std::string leadearBoardUrl = "/app/room/leaderboard/";
  int paginationSize = 20;
  // Further leaderboard pages as the list is scrolled to its end (its myLeaderboardManager is
  // this screen's LevelManager, isLeaderboard set).
  Ref<PaginationSystem> myPaginationSystem;
  // The current rooms' list, asked again when the room is not known yet (just paid for) or when
  // refreshCurrentGames asks for fresh progress; the wait for it is bounded.
  Ref<FillCurrentGames> fillgames;
  bool refreshCurrentGames = false;
  float catalogueWaitSeconds = 8;

  template <class V>
  void Fields(V& v) {
    v.Field("levels", levels);
    v.Field("partnerLevel", partnerLevel);
    v.Field("noLevelsFeedback", noLevelsFeedback);
    v.Field("currentScoreText", currentScoreText);
    v.Field("highScoreText", highScoreText);
    v.Field("productTitle", productTitle);
    v.Field("productDescription", productDescription);
    v.Field("productImage", productImage);
    v.Field("productPartnerImage", productPartnerImage);
    v.Field("myLeaderBoardCanvas", myLeaderBoardCanvas);
    v.Field("leaderboardTemplate", leaderboardTemplate);
    v.Field("layoutGroup", layoutGroup);
    v.Field("userPlaceHolder", userPlaceHolder);
    v.Field("quizzDataurl", quizzDataurl);
    v.Field("nbOfQuestions", nbOfQuestions);
    v.Field("leadearBoardUrl", leadearBoardUrl);
    v.Field("paginationSize", paginationSize);
    v.Field("myPaginationSystem", myPaginationSystem);
    v.Field("fillgames", fillgames);
    v.Field("refreshCurrentGames", refreshCurrentGames);
    v.Field("catalogueWaitSeconds", catalogueWaitSeconds);
  }
  void Start() override;
  void Update() override;

  double PageWait() const override { return 0.5; }
  bool ShowsLoadingRow() const override { return false; }
  Task<> FetchNextPage(PaginationSystem& paging) override;

  // The quiz's leaderboard, kept for the run.
  static LeaderBoardData& myLeaderboardData();
  const RoomWithScoreData* room() const { return room_.get(); }

 private:
  std::shared_ptr<RoomWithScoreData> FindRoom();
  Task<> Open();
  void Show();
  void ShowProgress();
  void UpdateGiftPanel();
  Task<> FetchSet(bool partner);
  Task<> LoadLeaderboard();
  // One page of the leaderboard; false when paging should end (failure, or nothing more).
  Task<bool> LoadPage(int page, int size);
  void SpawnData();
  void FillUserPlaceHolder();
  void UpdatePinnedRow();

  std::shared_ptr<RoomWithScoreData> room_;
  // The pinned row holds the player's record; from then on each frame decides if it shows.
  bool pinnedFilled_ = false;
};

}  // namespace kivo
