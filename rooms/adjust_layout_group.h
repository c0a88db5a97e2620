#pragma once
// Scales a reward list to fit its panel: 0.76 for the referral list, 0.9 otherwise.
//
// Layout: {"type": "AdjustLayoutGroup", "referallList": true}
#include "engine/runtime/component.h"

namespace kivo {

class AdjustLayoutGroup : public Component {
  KIVO_COMPONENT(AdjustLayoutGroup)
 public:
  static constexpr float kReferralScale = 0.76f;
  static constexpr float kRewardScale = 0.9f;

  bool rewardList = false;
  bool referallList = false;

  template <class V>
  void Fields(V& v) {
    v.Field("rewardList", rewardList);
    v.Field("referallList", referallList);
  }
  void Start() override;
};

}  // namespace kivo
