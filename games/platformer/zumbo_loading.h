#pragma once
// The lobby's loading canvas: it covers the lobby until the room's leaderboard and the player's
// best for the room are known, then shows the leaderboard's first rows and the player's rank.
// A request that fails or takes longer than waitSeconds shows the failed panel (retry or back)
// instead of a loading screen that never closes.
//
// The best kept is the higher of the backend's (the player's leaderboard entry) and a best
// still waiting in the score queue, stored for the room (zumbo_best.h).
#include <string>

#include "engine/runtime/component.h"
#include "engine/runtime/layout.h"
#include "engine/runtime/object.h"

namespace kivo::ui {
class Label;
}

namespace kivo::zumbo {

class zumboLoading : public Component {
  KIVO_COMPONENT(zumboLoading)
 public:
  bool leaderBoardLoad = false;
  bool scoreLoad = false;
  bool retry = false;
  bool leaderboardFullyCharged = false;
  std::string modegame;
  std::string leadearBoardUrl = "/app/room/leaderboard/";
  int size = 10;
  float waitSeconds = 10;
  // Shown over the spinner when loading failed: its buttons call Reload and the lobby's back.
  Ref<Object> failedPanel;
  // Up to shownRows rows of rowTemplate (children "Rank", "Name", "Score", "Mine") under rows.
  Ref<Object> rows;
  PrefabRef rowTemplate;
  int shownRows = 5;
  // The player's own rank and best in the room.
  Ref<ui::Label> myRankText;
  Ref<ui::Label> myBestText;

  template <class V>
  void Fields(V& v) {
    v.Field("modegame", modegame);
    v.Field("leadearBoardUrl", leadearBoardUrl);
    v.Field("size", size);
    v.Field("waitSeconds", waitSeconds);
    v.Field("failedPanel", failedPanel);
    v.Field("rows", rows);
    v.Field("rowTemplate", rowTemplate);
    v.Field("shownRows", shownRows);
    v.Field("myRankText", myRankText);
    v.Field("myBestText", myBestText);
    v.Op("tryAgain", &zumboLoading::tryAgain);
    v.Op("Reload", &zumboLoading::Reload);
    v.Op("Back", &zumboLoading::Back);
  }
  std::string DidLoadLayout() override;
  void Start() override;
  void Update() override;

  void tryAgain(std::string mode);
  // Asks again after a failure.
  void Reload();
  // Leaves for the platform's main screen.
  void Back();
  bool failed() const { return failed_; }

 private:
  void Begin();
  Task<> Load(int generation);
  void Fail(int generation, const char* why);
  void ShowBoard(int best);

  int generation_ = 0;
  double deadline_ = 0;
  bool failed_ = false;
};

}  // namespace kivo::zumbo
