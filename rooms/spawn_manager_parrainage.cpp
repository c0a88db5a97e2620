/*
 * Builds the two lists of the referral page, the reward tiers and the referred players, from the
 * data held by myReferallManager. Both Spawn methods empty their parent before filling it, so they
 * can be called again whenever that data changes. They use the manager without testing it and
 * count on the check in DidLoadLayout. Only the player list sizes a container.
 */
#include "rooms/spawn_manager_parrainage.h"

#include <charconv>

#include "engine/runtime/registry.h"
#include "engine/runtime/world.h"
#include "engine/ui/rect_transform.h"
#include "rooms/refer_holder_behaviour.h"
#include "rooms/referall_manager.h"
#include "rooms/reward_refer_behaviour.h"
#include "rooms/timer_product.h"

namespace kivo {

KIVO_REGISTER_COMPONENT(SpawnManagerParrainage)

namespace {

// The whole text must be a number that fits an int: "5" and "-3" are read, while "", "5 ", "+5"
// and 99999999999 give no value.
std::optional<int> WholeNumber(const std::string& text) {
  int v = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return v;
}

void DestroyChildren(Object* parent) {
  if (!parent) return;
  for (const auto& child : parent->children()) parent->world().Destroy(child.get());
}

}  // namespace

// referListContainer is not demanded here; without it SpawnReferList just skips the sizing.
std::string SpawnManagerParrainage::DidLoadLayout() {
  if (rewardHolder.Empty() || rewardHolder1.Empty() || referListHolder.Empty())
    return "rewardHolder, rewardHolder1 and referListHolder are required";
  if (!rewardsParent || !referListParent || !myReferallManager)
    return "rewardsParent, referListParent and myReferallManager are required";
  return {};
}

void SpawnManagerParrainage::Clear() {
  DestroyChildren(rewardsParent.Get());
  DestroyChildren(referListParent.Get());
}

void SpawnManagerParrainage::SpawnRewards() {
  DestroyChildren(rewardsParent.Get());
  for (const ParrainageReward& tier : myReferallManager->myParrainageData.rewards) {
    auto need = WholeNumber(tier.referralRequirementNumber);
    // A requirement of 1 or less takes rewardHolder; 2 or more, or a text that is not a whole
    // number, takes rewardHolder1.
    const PrefabRef& templ = need && *need <= 1 ? rewardHolder : rewardHolder1;
    Object* row = world().layouts().Instantiate(templ, rewardsParent.Get());
    if (!row) continue;
    if (auto* r = row->GetComponentInChildren<RewardReferBehaviour>(true))
      r->SetData(tier.id, tier.coinGiftNumber, tier.referralRequirementNumber, tier.status);
  }
}

void SpawnManagerParrainage::SpawnReferList() {
  DestroyChildren(referListParent.Get());
  float rowHeight = 0;
  const auto& list = myReferallManager->myParrainageData.myReferList;
  for (const ReferList& r : list) {
    Object* row = world().layouts().Instantiate(referListHolder, referListParent.Get());
    if (!row) continue;
    // Each row named after its player, so a script can reach one.
    row->SetName(row->name() + "-" + r.idUser);
    // The rows share one template, so the last height read stands for all of them; with no rows it
    // stays 0.
    if (auto* rt = row->GetComponent<ui::RectTransform>()) rowHeight = rt->sizeDelta.y;
    // An unreadable date is the earliest one: no reminder once the backend's date is known.
    double date = TimerProduct::ParseDate(r.dateTime).value_or(-62135596800.0);
    if (auto* h = row->GetComponentInChildren<ReferHolderBehaviour>(true))
      h->SetData(r.idUser, r.nickName, r.state, date);
  }
  if (referListContainer) {
    ui::RectTransform* c = referListContainer.Get();
    c->anchorMin = {0.5f, 1};
    c->anchorMax = {0.5f, 1};
    c->pivot = {0.5f, 1};
    // Rows 100 high and 4 players give 400 plus the margin, and an empty list leaves the margin
    // alone. Only the height is set; the width keeps its value.
    c->sizeDelta.y = rowHeight * static_cast<float>(list.size()) + kListMargin;
  }
}

}  // namespace kivo
