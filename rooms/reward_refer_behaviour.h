#pragma once
// One referral reward tier: its coins and the referrals it needs, and its state: claimed,
// claimable (the row and its claim control claim it) or locked. While a claim runs, and after
// it succeeded, neither the row nor its control can be pressed, so a tier is claimed once.
//
// Layout (the row template): {"type": "RewardReferBehaviour", "amount": "@./Amount#Label",
//   "refRequirements": "@./Requirement#Label", "Claimed": "@./Claimed", "canClaim":
//   "@./Claim#Button", "rowButton": "@.#Button"}
#include <string>

#include "engine/runtime/component.h"
#include "engine/runtime/task.h"

namespace kivo {

namespace ui {
class Button;
class Label;
}  // namespace ui
class ReferallManager;

class RewardReferBehaviour : public Component {
  KIVO_COMPONENT(RewardReferBehaviour)
 public:
  std::string rewardId;
  Ref<ui::Label> amount;
  Ref<ui::Label> refRequirements;
  Ref<Object> Claimed;
  Ref<ui::Button> canClaim;
  Ref<ui::Button> rowButton;
  Ref<ReferallManager> myReferallManager;
  std::string status;

  template <class V>
  void Fields(V& v) {
    v.Field("amount", amount);
    v.Field("refRequirements", refRequirements);
    v.Field("Claimed", Claimed);
    v.Field("canClaim", canClaim);
    v.Field("rowButton", rowButton);
  }
  void Awake() override;

  void SetData(std::string _rewardId, std::string _amount, std::string _requirement,
               std::string _status);
  void ClaimReward();
  // A claim's answer; none changes nothing.
  void HandleCallBackData(const std::optional<std::string>& response);
  bool claiming() const { return claiming_; }

 private:
  Task<> Claim();
  void SetPressable(bool on);
  bool claiming_ = false;
  bool claimed_ = false;
};

}  // namespace kivo
