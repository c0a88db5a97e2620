#pragma once
// The daily-reward calendar (`RewardManager`) on the "nn" screen: 28 days of coins kept by the
// backend, shown a week at a time with a marker per day (claimed, claimable today, not yet). The
// backend decides the day, pays the coins and refuses a second claim on the same server day. The
// amounts shown are the designer's data/daily_rewards.json, the file the backend pays from (its
// answer's amounts when the file does not read). A claim is one request per tap.
//
// Layout: {"type": "RewardManager", "days": ["@.../Day1", ... seven day objects],
//          "weekText": "@.../Week#Label", "claimButton": "@.../Claim#Button"}
// Each day object holds the children "Number", "Amount" (labels) and the markers "OFF",
// "Active" and "Check".
#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/runtime/component.h"
#include "engine/runtime/task.h"
#include "engine/ui/button.h"
#include "engine/ui/label.h"

namespace kivo {

class RewardManager : public Component {
  KIVO_COMPONENT(RewardManager)
 public:
  enum class Mark { Off, Active, Check };
  struct CalendarState {
    int day = 1;  // the day the next claim pays, 1 to 28
    bool claimable = false;
    std::vector<long long> amounts;
  };
  struct Week {
    int week = 1;      // 1 to 4
    int firstDay = 1;  // the calendar day of the week's first marker
    std::array<Mark, 7> marks{};
  };

  std::vector<Ref<Object>> days;
  Ref<ui::Label> weekText;
  Ref<ui::Button> claimButton;
  // Shown while today's reward has been claimed.
  Ref<Object> claimedNotice;

  template <class V>
  void Fields(V& v) {
    v.Field("days", days);
    v.Field("weekText", weekText);
    v.Field("claimButton", claimButton);
    v.Field("claimedNotice", claimedNotice);
    v.Op("Claim", &RewardManager::Claim);
    v.Op("Refresh", &RewardManager::Refresh);
  }
  std::string DidLoadLayout() override;
  void Start() override;

  void Refresh();
  void Claim();

  // The backend's calendar answer, or none when it does not read.
  static std::optional<CalendarState> ParseState(std::string_view answer);
  // The week to show: the one of the day to claim, or, once today's claim is made, the one of
  // the day just claimed (so its marker shows the claim).
  static Week WeekOf(const CalendarState& state);
  // The 28 amounts of data/daily_rewards.json under ASSETSDIR, or none (logged).
  static std::optional<std::vector<long long>> LoadAmounts(const std::string& assetsDir);
  void Show(const CalendarState& state);
  const std::optional<CalendarState>& state() const { return state_; }

 private:
  Task<> Load();
  Task<> SendClaim();
  std::optional<CalendarState> state_;
  std::optional<std::vector<long long>> amounts_;
};

}  // namespace kivo
