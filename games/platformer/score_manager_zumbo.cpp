#include "games/platformer/score_manager_zumbo.h"

#include <cmath>
#include <functional>
#include <string>

#include "core/game_session.h"
#include "core/json_reader.h"
#include "core/leader_board_data.h"
#include "core/shaped_text.h"
#include "core/store_keys.h"
#include "engine/anim/tween_shortcuts.h"
#include "engine/runtime/log.h"
#include "engine/runtime/registry.h"
#include "engine/store/local_store.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/image.h"
#include "engine/ui/label.h"
#include "games/platformer/zumbo_best.h"

namespace kivo::zumbo {

KIVO_REGISTER_COMPONENT(UiManagerZumbo)
KIVO_REGISTER_COMPONENT(ScoreManagerZumbo)

namespace {

std::string Whole(float score) {
  return std::to_string(static_cast<long long>(std::trunc(score)));
}

}  // namespace

// The room and its best are known from the run's first moment, before any point is scored.
void ScoreManagerZumbo::Awake() {
  roomId_ = GameSession::RoomId();
  // The best of this room only: a best kept for another room is not this room's.
  oldScore = StoredBest(roomId_);
  StoreBest(roomId_, oldScore);
}

void ScoreManagerZumbo::Start() {
  myScore = 0;
  if (LocalStore* store = LocalStore::Current()) store->SetInt(keys::kCurrentScore, 0);
  if (avatarIcon) defaultAvatar_ = avatarIcon->sprite;
  SetUpRival();
}

void ScoreManagerZumbo::AddCoin(int value) {
  coinCount += value;
  myScore += kCoinPoints * value;
  if (myUiManager && myUiManager->coinText)
    myUiManager->coinText->SetText(std::to_string(coinCount));
  CheckScore();
}

void ScoreManagerZumbo::AddGem(int value) {
  gemCount += value;
  myScore += kGemPoints * value;
  if (myUiManager && myUiManager->gemText) myUiManager->gemText->SetText(std::to_string(gemCount));
  CheckScore();
}

void ScoreManagerZumbo::SetScore(int meters) {
  if (meterCount < meters) {
    myScore += 1;
    CheckScore();
  }
  meterCount = meters;
}

void ScoreManagerZumbo::CheckScore() {
  if (LocalStore* store = LocalStore::Current()) {
    if (myScore > oldScore) {
      StoreBest(roomId_, myScore);
      store->DeleteKey(keys::kCurrentScore);
    } else {
      store->SetInt(keys::kCurrentScore, myScore);
    }
  }
  CheckRival();
}

std::optional<size_t> ScoreManagerZumbo::RowAbove(int rank) const {
  const auto& rows = ZumboLeaderBoardData().usersData;
  if (rows.empty() || rank < 2) return std::nullopt;
  // Rows that do not reach the player (a re-ask that failed) leave the last row loaded as the
  // nearest one above.
  return std::min(static_cast<size_t>(rank - 2), rows.size() - 1);
}

void ScoreManagerZumbo::SetUpRival() {
  LeaderBoardData& board = ZumboLeaderBoardData();
  myData = board.currentPlayerData;
  rival_.reset();
  firstRanker = false;
  Object* panel = canvasGroup ? canvasGroup->object().parent() : nullptr;
  const int rank = myData ? myData->rank : 0;
  log::Info("rank " + std::to_string(rank));
  if (rank < 1 || (rank > 1 && board.usersData.empty())) {
    if (panel) panel->SetActive(false);
    return;
  }
  if (panel) panel->SetActive(true);
  ComboTween();
  if (rank == 1) {
    if (board.usersData.empty())
      board.usersData.push_back(UserData{.nickName = myData->nickName,
                                         .score = std::trunc(myData->score),
                                         .userRank = 1,
                                         .photo = myData->photo});
    rival_ = 0;
    ShowRival(0);
    return;
  }
  if (myData->score != 0) {
    // The player's own row when it is loaded, else the nearest row above.
    const size_t own = std::min(static_cast<size_t>(rank - 1), board.usersData.size() - 1);
    rival_ = own;
    ShowRival(own);
    return;
  }
  rival_ = RowAbove(rank);
  if (rival_) ShowRival(*rival_);
}

void ScoreManagerZumbo::CheckRival() {
  if (!rival_ || !myData) return;
  const auto& rows = ZumboLeaderBoardData().usersData;
  if (*rival_ >= rows.size()) return;
  const UserData& rival = rows[*rival_];
  if (rival.nickName == myData->nickName && scoreText)
    scoreText->SetText(Whole(rival.score - static_cast<float>(myScore)));
  if (static_cast<float>(myScore) > rows.front().score) {
    if (!firstRanker) {
      ComboTween();
      log::Info("Congrats on becoming first Ranker!");
      firstRanker = true;
      ShowMe(myScore, 1);
    }
    if (scoreText) scoreText->SetText(std::to_string(myScore));
    return;
  }
  if (firstRanker) return;
  if (rival.score <= static_cast<float>(myScore)) {
    // Passed: the row above becomes the rival. At the top there is none (a tie with the first
    // row): the panel stays on the first row, at a gap of 0, until the score passes it.
    std::optional<size_t> above = RowAbove(rival.userRank);
    if (above && *above < *rival_) {
      ComboTween();
      rival_ = above;
      ShowRival(*above);
    } else if (scoreText) {
      scoreText->SetText(Whole(rival.score - static_cast<float>(myScore)));
    }
  } else if (rival.score != 0) {
    if (scoreText) scoreText->SetText(Whole(rival.score - static_cast<float>(myScore)));
  }
}

void ScoreManagerZumbo::ShowRival(size_t row) {
  const auto& rows = ZumboLeaderBoardData().usersData;
  if (row >= rows.size()) return;
  const UserData& rival = rows[row];
  if (scoreText) scoreText->SetText(Whole(rival.score - static_cast<float>(myScore)));
  if (rankText) rankText->SetText(std::to_string(rival.userRank));
  if (nicknameText) SetShapedText(nicknameText.Get(), rival.nickName);
  ShowPicture(rival.photo);
  log::Info("here");
}

void ScoreManagerZumbo::ShowMe(int score, int rank) {
  if (scoreText) scoreText->SetText(std::to_string(score));
  if (rankText) rankText->SetText(std::to_string(rank));
  if (nicknameText && myData) SetShapedText(nicknameText.Get(), myData->nickName);
  ShowPicture(myData ? myData->photo : std::string());
}

void ScoreManagerZumbo::ShowPicture(const std::string& photo) {
  if (!avatarIcon) return;
  // The default avatar until the picture is there; a rival without a picture keeps it.
  avatarIcon->sprite = defaultAvatar_;
  if (photo.empty() || !JsonReader::instance) return;
  JsonReader::instance->DownloadImage(
      photo, [self = Ref<ScoreManagerZumbo>(this), photo](std::shared_ptr<const Sprite> s) {
        if (!s || !self || !self->avatarIcon || !self->rival_) return;
        // A later rival may have taken the panel meanwhile.
        const auto& rows = ZumboLeaderBoardData().usersData;
        const bool current = (self->firstRanker && self->myData && self->myData->photo == photo) ||
                             (*self->rival_ < rows.size() && rows[*self->rival_].photo == photo);
        if (current) self->avatarIcon->sprite = SpriteRef(s);
      });
}

void ScoreManagerZumbo::ComboTween() {
  if (!canvasGroup) return;
  sequence_.Kill();
  canvasGroup->alpha = 0;
  Ref<ui::CanvasGroup> group = canvasGroup;
  std::function<float()> get = [group] { return group ? group->alpha : 0.f; };
  std::function<void(float)> set = [group](float a) {
    if (group) group->alpha = a;
  };
  sequence_ = anim::NewSequence(world());
  sequence_.Append(anim::Fade(anim::TweenOwner(canvasGroup.Get()), get, set, 0, 0.3f))
      .Append(anim::Fade(anim::TweenOwner(canvasGroup.Get()), get, set, 1, 0.3f));
}

}  // namespace kivo::zumbo
