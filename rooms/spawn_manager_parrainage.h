#pragma once
// The referral screen's rows: a row per reward tier (a tier for one referral from its own
// template, the others from the second) and a row per referred player, whose container grows
// to hold them all.
//
// Layout: {"type": "SpawnManagerParrainage", "rewardHolder": "@prefab:ReferralTierRow",
//          "rewardHolder1": "@prefab:ReferralTierRowMany", "rewardsParent": "@./Tiers",
//          "referListHolder": "@prefab:ReferredRow", "referListParent": "@./Friends/List",
//          "referListContainer": "@./Friends/List#RectTransform", "myReferallManager":
//          "@.#ReferallManager"}
#include "engine/runtime/component.h"
#include "engine/runtime/layout.h"

namespace kivo {

namespace ui {
class RectTransform;
}
class ReferallManager;

class SpawnManagerParrainage : public Component {
  KIVO_COMPONENT(SpawnManagerParrainage)
 public:
  static constexpr float kListMargin = 50;

  PrefabRef rewardHolder;
  PrefabRef rewardHolder1;
  Ref<Object> rewardsParent;
  PrefabRef referListHolder;
  Ref<Object> referListParent;
  Ref<ui::RectTransform> referListContainer;
  Ref<ReferallManager> myReferallManager;

  template <class V>
  void Fields(V& v) {
    v.Field("rewardHolder", rewardHolder);
    v.Field("rewardHolder1", rewardHolder1);
    v.Field("rewardsParent", rewardsParent);
    v.Field("referListHolder", referListHolder);
    v.Field("referListParent", referListParent);
    v.Field("referListContainer", referListContainer);
    v.Field("myReferallManager", myReferallManager);
  }
  std::string DidLoadLayout() override;

  void SpawnRewards();
  void SpawnReferList();
  // Removes the rows of an earlier visit.
  void Clear();
};

}  // namespace kivo
