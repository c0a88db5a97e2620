/*
 * Draws the base number and the weighted multiplier, writes and reads the entries report, formats
 * the rest time and limits taps. CheckDrawTable comes before GenerateNumber, which sums the
 * weights, draws a number below that sum and lets PickMultiplier find its slot. Apart from the
 * random stream, only TapLimiter keeps state between calls.
 */
#include "games/tap/entry_draw.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <nlohmann/json.hpp>

namespace kivo {

int DrawBase(RandomStream& random) {
  // The upper bound is exclusive, so the + 1 lets 60 be drawn.
  return random.Range(kBaseMin, kBaseMax + 1);
}

std::string CheckDrawTable(const std::vector<int>& weights, const std::vector<int>& multipliers) {
  if (weights.empty() || weights.size() != multipliers.size())
    return "numberProbabilities and numbers must have the same length, at least one";
  long long sum = 0;
  for (int w : weights) {
    if (w < 0) return "numberProbabilities must not hold a negative weight";
    sum += w;
  }
  if (sum <= 0) return "numberProbabilities must sum to more than 0";
  // The cap keeps the sum within an int, which GenerateNumber casts it to.
  if (sum > 1'000'000'000) return "numberProbabilities sum too high";
  for (int m : multipliers)
    if (m < 1) return "numbers must not hold a multiplier below 1";
  return {};
}

int PickMultiplier(const std::vector<int>& weights, const std::vector<int>& multipliers, int r) {
  long long running = 0;
  for (size_t i = 0; i < weights.size() && i < multipliers.size(); ++i) {
    running += weights[i];
    // With weights 40, 30 and 2, r = 39 takes the first slot and r = 40 the second. A weight of 0
    // does not move the running sum, so its multiplier is not drawn.
    if (r < running) return multipliers[i];
  }
  return multipliers.empty() ? 1 : multipliers.back();
}

int GenerateNumber(const std::vector<int>& weights, const std::vector<int>& multipliers,
                   RandomStream& random) {
  long long total = 0;
  for (int w : weights) total += w;
  return PickMultiplier(weights, multipliers, random.Range(0, static_cast<int>(total)));
}

std::optional<float> MultiplierStopTime(int multiplier) {
  static constexpr std::array<int, 6> kFrames{105, 109, 113, 118, 124, 134};
  if (multiplier < 2 || multiplier > 7) return std::nullopt;
  // Multiplier 2 stops at 105 / 140 = 0.75 and 7 at 134 / 140, about 0.957.
  return static_cast<float>(kFrames[static_cast<size_t>(multiplier - 2)]) / 140.0f;
}

std::string EntriesBody(long long count) {
  return "{\"details\": { \"entrys\":" + std::to_string(count) + "} }";
}

std::optional<long long> EntriesOfBody(std::string_view body) {
  // With exceptions off, malformed text parses to a discarded value, which the object test below
  // turns away.
  auto v = nlohmann::json::parse(body, nullptr, false);
  if (!v.is_object()) return std::nullopt;
  auto d = v.find("details");
  if (d == v.end() || !d->is_object()) return std::nullopt;
  auto e = d->find("entrys");
  if (e == d->end() || !e->is_number_integer()) return std::nullopt;
  return e->get<long long>();
}

std::string RestText(float seconds) {
  // Written as a negation so that NaN also becomes 0 before the cast to int.
  if (!(seconds > 0)) seconds = 0;
  const int whole = static_cast<int>(std::floor(seconds));
  char text[32];
  std::snprintf(text, sizeof text, "%02d:%02d", whole / 60, whole % 60);
  return text;
}

bool TapLimiter::Take(double now) {
  // A tap exactly one second old no longer counts. Refused taps are not recorded, so tapping on
  // during a refusal does not prolong it.
  std::erase_if(times_, [now](double t) { return now - t >= 1.0; });
  if (static_cast<int>(times_.size()) >= maxPerSecond_) return false;
  times_.push_back(now);
  return true;
}

}  // namespace kivo
