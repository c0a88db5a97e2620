#pragma once
// A room's leaderboard as the client holds it, shared by the three games: the rows loaded so
// far (kept ranked), the player's own entry as the backend reports it, and the player's record
// as the client knows it. Also the rules around it: one page of the backend's answer, the
// platformer's re-ask for a list long enough to reach the player, and when the pinned row of
// the player shows.
//
//   LeaderBoardData board;
//   switch (board.AddPage(answerText, /*firstPage=*/true)) { ... }
//   board.SetRanks();
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/catalogue.h"

namespace kivo {

class LeaderBoardData {
 public:
  std::vector<UserData> usersData;
  std::optional<CurrentPlayerData> currentPlayerData;
  UserData TempUserData;

  // Lists are numbered from 0: the first page asked is page 0.
  static constexpr int kFirstPage = 0;

  // Appends and re-ranks.
  void AddPlayer(UserData record);
  // Highest score first; equal scores end in no particular order (the sort is not stable).
  // Each row's rank is then its position + 1, replacing the backend's.
  void SetRanks();
  // The first row of USERNAME takes SCORE and becomes TempUserData; false when there is none.
  // The list is not re-ranked.
  bool CheckIfUserExists(std::string_view userName, float score);
  void AddUserData(UserData record);
  void Clear();

  enum class PageResult {
    Unreadable,  // nothing changed
    Rows,        // the page's rows were appended
    End,         // a later page came back empty: paging ends, the rows stay
  };
  // Reads one page of a LeaderboardResponse. A first page replaces the rows; later pages add
  // to them. The player's entry is taken when the page carries one.
  PageResult AddPage(std::string_view response, bool firstPage);

  // The platformer's single re-ask: the size to ask for when the rows do not reach the player's
  // reported rank, at most once (ALREADYREASKED), else absent.
  std::optional<int> ReaskSize(bool alreadyReasked) const;
};

// Whether the pinned row of the player shows, one frame of the scroll view: PINNEDTOP is the
// pinned row's top relative to the viewport, VIEWPORTHEIGHT the viewport's height, and
// OWNROWLOADED whether a loaded row carries the pinned row's rank. Inside the band
// [threshold, 1 - threshold] the pinned row hides while the player's own row is loaded; leaving
// the band shows it again. USERSHOWN is the state carried between frames.
struct PinnedRowRule {
  float threshold = 0.2f;
  bool userShown = false;
  // True when the pinned row should show after this frame; absent when it stays as it is.
  std::optional<bool> Frame(float pinnedTop, float viewportHeight, bool ownRowLoaded);
};

}  // namespace kivo
