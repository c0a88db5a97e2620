#pragma once
// The run's score: 10 points per coin, 20 per gem, one point for each frame in which the
// height in meters rises. The best score is raised in the store as soon as the run beats it,
// as the best of the session's room.
//
// The rival panel shows the next player above on the room's leaderboard (loaded by the lobby)
// and the points still missing to pass them; once the player passes everyone it shows the
// player as first. An unranked player, or a board without rows, shows no panel.
#include <optional>
#include <string>

#include "core/catalogue.h"
#include "engine/anim/tween.h"
#include "engine/image/sprite_cache.h"
#include "engine/runtime/component.h"
#include "engine/runtime/object.h"

namespace kivo::ui {
class Label;
class Image;
class CanvasGroup;
}  // namespace kivo::ui

namespace kivo::zumbo {

// The run's labels for the collected coins and gems.
class UiManagerZumbo : public Component {
  KIVO_COMPONENT(UiManagerZumbo)
 public:
  Ref<ui::Label> coinText;
  Ref<ui::Label> gemText;
  template <class V>
  void Fields(V& v) {
    v.Field("coinText", coinText);
    v.Field("gemText", gemText);
  }
};

class ScoreManagerZumbo : public Component {
  KIVO_COMPONENT(ScoreManagerZumbo)
 public:
  static constexpr int kCoinPoints = 10;
  static constexpr int kGemPoints = 20;

  int myScore = 0;
  int coinCount = 0;
  int gemCount = 0;
  int oldScore = 0;
  Ref<UiManagerZumbo> myUiManager;
  int meterCount = 0;
  Ref<ui::Label> scoreText;
  Ref<ui::Label> nicknameText;
  Ref<ui::Label> rankText;
  Ref<ui::Image> avatarIcon;
  Ref<ui::CanvasGroup> canvasGroup;
  std::optional<CurrentPlayerData> myData;
  bool firstRanker = false;

  template <class V>
  void Fields(V& v) {
    v.Field("myUiManager", myUiManager);
    v.Field("scoreText", scoreText);
    v.Field("nicknameText", nicknameText);
    v.Field("rankText", rankText);
    v.Field("avatarIcon", avatarIcon);
    v.Field("canvasGroup", canvasGroup);
  }

  void Awake() override;
  void Start() override;
  void AddCoin(int value);
  void AddGem(int value);
  void SetScore(int meters);

  // The row the panel shows (an index into the leaderboard's rows), absent without a panel.
  std::optional<size_t> rival() const { return rival_; }

 private:
  void CheckScore();
  void SetUpRival();
  void CheckRival();
  // The row above RANK (ranks count from 1), clamped to the rows loaded; absent when none.
  std::optional<size_t> RowAbove(int rank) const;
  void ShowRival(size_t row);
  void ShowMe(int score, int rank);
  void ShowPicture(const std::string& photo);
  void ComboTween();

  std::string roomId_;
  std::optional<size_t> rival_;
  anim::Sequence sequence_;
  SpriteRef defaultAvatar_;
};

}  // namespace kivo::zumbo
