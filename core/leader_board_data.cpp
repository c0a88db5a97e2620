/*
 * Holds the loaded leaderboard rows, ranks them by score and decides when the player's pinned row
 * shows. Parsed pages are appended in arrival order and keep the ranks they carry until SetRanks
 * sorts the list. ReaskSize compares the row count with the player's entry taken from a page.
 */
#include "core/leader_board_data.h"

#include <algorithm>

#include "core/text_join.h"
#include "engine/json/record.h"
#include "engine/runtime/log.h"

namespace kivo {

void LeaderBoardData::AddPlayer(UserData record) {
  usersData.push_back(std::move(record));
  SetRanks();
}

void LeaderBoardData::SetRanks() {
  std::sort(usersData.begin(), usersData.end(),
            [](const UserData& a, const UserData& b) { return a.score > b.score; });
  for (size_t i = 0; i < usersData.size(); ++i) usersData[i].userRank = static_cast<int>(i) + 1;
}

bool LeaderBoardData::CheckIfUserExists(std::string_view userName, float score) {
  for (UserData& row : usersData) {
    if (row.nickName != userName) continue;
    row.score = score;
    // Copied after the score is set, so the copy has the new score but still the old rank.
    TempUserData = row;
    return true;
  }
  return false;
}

void LeaderBoardData::AddUserData(UserData record) {
  TempUserData = record;
  usersData.push_back(std::move(record));
}

void LeaderBoardData::Clear() {
  usersData.clear();
  currentPlayerData.reset();
}

LeaderBoardData::PageResult LeaderBoardData::AddPage(std::string_view response, bool firstPage) {
  auto page = FromJson<LeaderboardResponse>(response);
  if (!page) {
    log::Warning(Join({"The leaderboard does not read: ", page.error}));
    return PageResult::Unreadable;
  }
  // Taken before the empty-page check, so even a page without rows can update the entry; a page
  // without an entry keeps the previous one.
  if (page->currentPlayerRank) {
    currentPlayerData = *page->currentPlayerRank;
    log::Info(Join({"Player rank: ", std::to_string(currentPlayerData->rank)}));
  }
  const std::vector<UserData> none;
  const std::vector<UserData>& rows = page->leaderboard ? *page->leaderboard : none;
  // An empty first page therefore clears the list and returns Rows, not End.
  if (firstPage) usersData.clear();
  // Scrolling past the end asks for a page that has nothing: the rows shown stay.
  if (rows.empty() && !firstPage) return PageResult::End;
  usersData.insert(usersData.end(), rows.begin(), rows.end());
  return PageResult::Rows;
}

std::optional<int> LeaderBoardData::ReaskSize(bool alreadyReasked) const {
  if (alreadyReasked || !currentPlayerData) return std::nullopt;
  const int rank = currentPlayerData->rank;
  // At rank 50, 48 rows ask for 50 again, while 49 rows are enough.
  if (static_cast<int>(usersData.size()) < rank - 1) return rank;
  return std::nullopt;
}

std::optional<bool> PinnedRowRule::Frame(float pinnedTop, float viewportHeight, bool ownRowLoaded) {
  // Written as a negation so that a NaN height is turned away along with zero and negative ones.
  if (!(viewportHeight > 0)) return std::nullopt;
  const float at = pinnedTop / viewportHeight;
  // With threshold 0.2 and height 500, the band runs from 100 to 400.
  if (at >= threshold && at <= 1 - threshold) {
    userShown = ownRowLoaded;
    return !ownRowLoaded;
  }
  if (userShown) {
    userShown = false;
    return true;
  }
  return std::nullopt;
}

}  // namespace kivo
