#pragma once
// The room's entries leaderboard on the tap screen (`TKLeaderBoardManager`): the backend answers
// a bare JSON array of rows; the list becomes exactly its rows, re-ranked by score. The player's
// own row is found in the new list by nickname and shows the total this screen shows (the
// backend's plus the reports still queued, also as it grows with each play), and the pinned row
// repeats it; a player absent from
// the list leaves the list as it came. The room's countdown runs to its finish date from the
// catalogue (new, current or endless rooms); an unknown room shows no countdown and the list still
// loads.
//
// Layout: {"type": "TKLeaderBoardManager", "leaderboardTemplate": "@prefab:QuizLeaderRow",
//          "layoutGroup": "@.../Content", "userPlaceHolder": "@.../Pinned",
//          "myLeaderBoardCanvas": "@.../Countdown#TimerProduct",
//          "entriesManager": "@Machine#TKEntriesManager"}
#include <string>
#include <string_view>

#include "core/leader_board_data.h"
#include "engine/runtime/component.h"
#include "engine/runtime/layout.h"
#include "engine/runtime/task.h"

namespace kivo {

class TimerProduct;
class TKEntriesManager;

class TKLeaderBoardManager : public Component {
  KIVO_COMPONENT(TKLeaderBoardManager)
 public:
  LeaderBoardData myLeaderboardData;
  PrefabRef leaderboardTemplate;
  Ref<Object> layoutGroup;
  Ref<Object> userPlaceHolder;
  Ref<TimerProduct> myLeaderBoardCanvas;
  Ref<TKEntriesManager> entriesManager;
  // The player's nickname, read from the store each time the list loads.
  std::string nickname;

  template <class V>
  void Fields(V& v) {
    v.Field("leaderboardTemplate", leaderboardTemplate);
    v.Field("layoutGroup", layoutGroup);
    v.Field("userPlaceHolder", userPlaceHolder);
    v.Field("myLeaderBoardCanvas", myLeaderBoardCanvas);
    v.Field("entriesManager", entriesManager);
    v.Op("UpdateLeaderboardDisplay", &TKLeaderBoardManager::UpdateLeaderboardDisplay);
  }
  void Start() override;
  void Update() override;

  void UpdateLeaderboardDisplay();
  // Reads one answer into BOARD: false (the list unchanged) when it is not an array of rows.
  // The row of PLAYER takes at least OWNTOTAL as its score, then the list is re-ranked.
  static bool ParseLeadeaBoardData(LeaderBoardData& board, std::string_view response,
                                   std::string_view player, long long ownTotal);
  // The player's row takes at least OWNTOTAL and the list is re-ranked; false when the player
  // has no row.
  static bool RaiseOwnRow(LeaderBoardData& board, std::string_view player, long long ownTotal);
  void SpawnData();
  void FillUserPlaceHolder();

 private:
  Task<> Load();
  bool loading_ = false;
  long long shownTotal_ = -1;
};

}  // namespace kivo
