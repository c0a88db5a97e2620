#pragma once
// Easing curves: map a tween's linear progress (0..1) to the share of the change applied.
#include <functional>
#include <optional>
#include <string_view>

#include "engine/runtime/enum_names.h"

namespace kivo::anim {

enum class Ease {
  Linear,
  InSine,
  OutSine,
  InOutSine,
  InQuad,
  OutQuad,
  InOutQuad,
  InCubic,
  OutCubic,
  InOutCubic,
  InQuart,
  OutQuart,
  InOutQuart,
  InExpo,
  OutExpo,
  InOutExpo,
  InBack,
  OutBack,
  InOutBack,
  InElastic,
  OutElastic,
  InOutElastic,
  InBounce,
  OutBounce,
  InOutBounce,
};

// Back curves take overshootOrAmplitude as their overshoot (1.70158 when below 0); elastic
// curves as their amplitude (1 when below 1), and period as their period (0: the usual 0.3,
// 0.45 for in-out).
float Evaluate(Ease ease, float t, float overshootOrAmplitude = -1, float period = 0);

// "OutQuad" -> Ease::OutQuad; nothing for an unknown name.
std::optional<Ease> EaseFromName(std::string_view name);

using EaseFunction = std::function<float(float)>;

KIVO_ENUM_NAMES(Ease, Linear, InSine, OutSine, InOutSine, InQuad, OutQuad, InOutQuad, InCubic,
                OutCubic, InOutCubic, InQuart, OutQuart, InOutQuart, InExpo, OutExpo, InOutExpo,
                InBack, OutBack, InOutBack, InElastic, OutElastic, InOutElastic, InBounce,
                OutBounce, InOutBounce)

}  // namespace kivo::anim
