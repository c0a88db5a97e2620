/*
 * Fills one reward row and carries its claim to the backend. SetData turns the status text into
 * what the row shows and whether it can be pressed; both controls lead through ClaimReward to the
 * Claim task, whose answer HandleCallBackData turns into the claimed look. The flags claiming_ and
 * claimed_ keep a second claim from starting during or after the first.
 */
#include "rooms/reward_refer_behaviour.h"

#include "core/api.h"
#include "core/endpoints.h"
#include "core/request_guard.h"
#include "engine/runtime/log.h"
#include "engine/runtime/registry.h"
#include "engine/ui/button.h"
#include "engine/ui/label.h"
#include "rooms/money_manager.h"
#include "rooms/referall_manager.h"

namespace kivo {

KIVO_REGISTER_COMPONENT(RewardReferBehaviour)

void RewardReferBehaviour::Awake() {
  myReferallManager.Reset(ReferallManager::instance);
  if (canClaim) canClaim->onClick.AddListener([this] { ClaimReward(); });
  if (rowButton) rowButton->onClick.AddListener([this] { ClaimReward(); });
}

void RewardReferBehaviour::SetPressable(bool on) {
  if (canClaim) canClaim->SetInteractable(on);
  if (rowButton) rowButton->SetInteractable(on);
}

void RewardReferBehaviour::SetData(std::string _rewardId, std::string _amount,
                                   std::string _requirement, std::string _status) {
  rewardId = std::move(_rewardId);
  status = std::move(_status);
  if (amount) amount->SetText(std::move(_amount));
  if (refRequirements) refRequirements->SetText(std::move(_requirement));
  // Other texts count as locked: both values are false, so the claimed mark and the claim control
  // are hidden and the row cannot be pressed.
  bool isClaimed = status == "CLAIMED";
  bool isClaimable = status == "CLAIMABLE";
  claimed_ = isClaimed;
  if (Claimed) Claimed->SetActive(isClaimed);
  if (canClaim) canClaim->object().SetActive(isClaimable);
  SetPressable(isClaimable);
}

void RewardReferBehaviour::ClaimReward() {
  // The status text stays CLAIMABLE after a successful claim, so claimed_ is what stops the next
  // press.
  if (claiming_ || claimed_ || status != "CLAIMABLE") return;
  StartTask(Claim());
}

Task<> RewardReferBehaviour::Claim() {
  // The key carries the reward's id, so a second claim of the same tier is refused while other
  // tiers stay free. The hold lasts until this coroutine ends.
  auto hold = RequestGuard::TryTake("referral-claim-" + rewardId);
  if (!hold) co_return;
  claiming_ = true;
  SetPressable(false);
  ApiText answer = co_await Api::PutAsync(Address(endpoints::kClaimReferralReward), rewardId);
  claiming_ = false;
  HandleCallBackData(answer);
  // A claimed tier stays unpressable; a failed claim may be tried again.
  if (!claimed_) SetPressable(true);
}

void RewardReferBehaviour::HandleCallBackData(const std::optional<std::string>& response) {
  if (!response) {
    log::Error("An error occurred: the claim found no answer");
    return;
  }
  claimed_ = true;
  SetPressable(false);
  if (myReferallManager) myReferallManager->ShowFeedBackText();
  MoneyManager::LoadMoneyData();
  log::Info(*response);
  if (Claimed) Claimed->SetActive(true);
  if (canClaim) canClaim->object().SetActive(false);
}

}  // namespace kivo
