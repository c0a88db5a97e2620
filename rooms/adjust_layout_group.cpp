/*
 * Applies one uniform scale to its object at Start, chosen by referallList alone.
 */
#include "rooms/adjust_layout_group.h"

#include "engine/runtime/object.h"
#include "engine/runtime/registry.h"

namespace kivo {

KIVO_REGISTER_COMPONENT(AdjustLayoutGroup)

void AdjustLayoutGroup::Start() {
  float s = referallList ? kReferralScale : kRewardScale;
  object().SetLocalScale({s, s});
}

}  // namespace kivo
