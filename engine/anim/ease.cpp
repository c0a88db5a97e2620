/*
 * Turns linear progress into eased progress and looks up curves by name. Evaluate settles both
 * ends first, then picks a formula by enum value, handing elastic and bounce curves to two local
 * helpers. The functions keep no state, so equal arguments give equal results.
 */
#include "engine/anim/ease.h"

#include <array>
#include <cmath>
#include <utility>

namespace kivo::anim {

namespace {

constexpr float kPi = 3.14159265358979323846f;

float OutBounce(float t) {
  constexpr float n = 7.5625f, d = 2.75f;
  if (t < 1 / d) return n * t * t;
  if (t < 2 / d) return t -= 1.5f / d, n * t * t + 0.75f;
  if (t < 2.5f / d) return t -= 2.25f / d, n * t * t + 0.9375f;
  t -= 2.625f / d;
  return n * t * t + 0.984375f;
}

float Elastic(float t, float amplitude, float period, bool in) {
  if (t <= 0) return 0;
  if (t >= 1) return 1;
  // asin needs 1 / a to be at most 1, hence the floor.
  float a = amplitude < 1 ? 1 : amplitude;
  // Phase shift that makes the wave meet 0 or 1 at its large end; with amplitude 1 it is a quarter
  // period, 0.075 for 0.3.
  float s = period / (2 * kPi) * std::asin(1 / a);
  if (in) {
    t -= 1;
    return -(a * std::pow(2.0f, 10 * t) * std::sin((t - s) * (2 * kPi) / period));
  }
  return a * std::pow(2.0f, -10 * t) * std::sin((t - s) * (2 * kPi) / period) + 1;
}

}  // namespace

float Evaluate(Ease ease, float t, float overshootOrAmplitude, float period) {
  // Makes both ends exact: the InExpo formula alone would give 2^-10 at t = 0, not 0.
  if (t <= 0) return 0;
  if (t >= 1) return 1;
  const float amplitude = overshootOrAmplitude;
  // Only a negative value picks the default; 0 is kept and turns InBack into plain t * t * t.
  const float overshoot = overshootOrAmplitude < 0 ? 1.70158f : overshootOrAmplitude;
  switch (ease) {
    case Ease::Linear:
      return t;
    case Ease::InSine:
      return 1 - std::cos(t * kPi / 2);
    case Ease::OutSine:
      return std::sin(t * kPi / 2);
    case Ease::InOutSine:
      return -(std::cos(kPi * t) - 1) / 2;
    case Ease::InQuad:
      return t * t;
    case Ease::OutQuad:
      return t * (2 - t);
    case Ease::InOutQuad:
      // The second half mirrors the first: 0.25 gives 0.125 and 0.75 gives 0.875.
      return t < 0.5f ? 2 * t * t : 1 - std::pow(-2 * t + 2, 2.0f) / 2;
    case Ease::InCubic:
      return t * t * t;
    case Ease::OutCubic:
      return 1 - std::pow(1 - t, 3.0f);
    case Ease::InOutCubic:
      return t < 0.5f ? 4 * t * t * t : 1 - std::pow(-2 * t + 2, 3.0f) / 2;
    case Ease::InQuart:
      return t * t * t * t;
    case Ease::OutQuart:
      return 1 - std::pow(1 - t, 4.0f);
    case Ease::InOutQuart:
      return t < 0.5f ? 8 * t * t * t * t : 1 - std::pow(-2 * t + 2, 4.0f) / 2;
    case Ease::InExpo:
      return std::pow(2.0f, 10 * t - 10);
    case Ease::OutExpo:
      return 1 - std::pow(2.0f, -10 * t);
    case Ease::InOutExpo:
      return t < 0.5f ? std::pow(2.0f, 20 * t - 10) / 2 : (2 - std::pow(2.0f, -20 * t + 10)) / 2;
    case Ease::InBack:
      // Negative until t passes overshoot / (overshoot + 1), about 0.63 by default; t = 0.5 gives
      // about -0.088.
      return t * t * ((overshoot + 1) * t - overshoot);
    case Ease::OutBack: {
      float u = t - 1;
      return u * u * ((overshoot + 1) * u + overshoot) + 1;
    }
    case Ease::InOutBack: {
      float s = overshoot * 1.525f;
      if (t < 0.5f) return (2 * t) * (2 * t) * ((s + 1) * 2 * t - s) / 2;
      float u = 2 * t - 2;
      return (u * u * ((s + 1) * u + s) + 2) / 2;
    }
    case Ease::InElastic:
      return Elastic(t, amplitude, period > 0 ? period : 0.3f, true);
    case Ease::OutElastic:
      return Elastic(t, amplitude, period > 0 ? period : 0.3f, false);
    case Ease::InOutElastic: {
      float p = period > 0 ? period : 0.45f;
      return t < 0.5f ? Elastic(2 * t, amplitude, p, true) / 2
                      : 0.5f + Elastic(2 * t - 1, amplitude, p, false) / 2;
    }
    case Ease::InBounce:
      // OutBounce turned around in both time and value: 0.5 gives 1 - 0.765625 = 0.234375.
      return 1 - OutBounce(1 - t);
    case Ease::OutBounce:
      return OutBounce(t);
    case Ease::InOutBounce:
      return t < 0.5f ? (1 - OutBounce(1 - 2 * t)) / 2 : (1 + OutBounce(2 * t - 1)) / 2;
  }
  // Reached only by a value outside the enum's list, which then runs linearly.
  return t;
}

std::optional<Ease> EaseFromName(std::string_view name) {
  // The size must match the rows: extra rows do not compile, and missing ones leave blank entries
  // that the search would still visit.
  static constexpr std::array<std::pair<std::string_view, Ease>, 25> kNames{{
      {"Linear", Ease::Linear},           {"InSine", Ease::InSine},
      {"OutSine", Ease::OutSine},         {"InOutSine", Ease::InOutSine},
      {"InQuad", Ease::InQuad},           {"OutQuad", Ease::OutQuad},
      {"InOutQuad", Ease::InOutQuad},     {"InCubic", Ease::InCubic},
      {"OutCubic", Ease::OutCubic},       {"InOutCubic", Ease::InOutCubic},
      {"InQuart", Ease::InQuart},         {"OutQuart", Ease::OutQuart},
      {"InOutQuart", Ease::InOutQuart},   {"InExpo", Ease::InExpo},
      {"OutExpo", Ease::OutExpo},         {"InOutExpo", Ease::InOutExpo},
      {"InBack", Ease::InBack},           {"OutBack", Ease::OutBack},
      {"InOutBack", Ease::InOutBack},     {"InElastic", Ease::InElastic},
      {"OutElastic", Ease::OutElastic},   {"InOutElastic", Ease::InOutElastic},
      {"InBounce", Ease::InBounce},       {"OutBounce", Ease::OutBounce},
      {"InOutBounce", Ease::InOutBounce},
  }};
  for (auto& [n, e] : kNames)
    if (n == name) return e;
  return std::nullopt;
}

}  // namespace kivo::anim
