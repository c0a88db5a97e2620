#pragma once
// The machine's arithmetic, apart from its screen: the base draw, the weighted multiplier, the
// entries report body, the rest's text and the spree's tap limit. Everything random comes from
// a stream of the seeded service, so a seed replays a run's draws.
//
//   int base = DrawBase(stream);                               // 50 .. 60
//   int times = GenerateNumber(weights, multipliers, stream);  // x2 40/107 ... x7 2/107
//   std::string body = EntriesBody(55);                        // {"details": { "entrys":55} }
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/runtime/random.h"

namespace kivo {

inline constexpr int kBaseMin = 50;
inline constexpr int kBaseMax = 60;

// A base number of entries, uniformly 50 to 60 inclusive.
int DrawBase(RandomStream& random);

// Why a weight table and its multipliers cannot draw (empty when they can): the two must have
// the same non-zero length, no weight below 0, weights summing above 0, and no multiplier
// below 1 (a multiplier below 1 would take entries away).
std::string CheckDrawTable(const std::vector<int>& weights, const std::vector<int>& multipliers);

// The multiplier at the first position where R is below the running sum of weights (the last
// multiplier when none is); R lies in [0, sum of weights).
int PickMultiplier(const std::vector<int>& weights, const std::vector<int>& multipliers, int r);
// R drawn uniformly from the stream. The tables must have passed CheckDrawTable.
int GenerateNumber(const std::vector<int>& weights, const std::vector<int>& multipliers,
                   RandomStream& random);

// Where the multiplier wheel freezes for MULTIPLIER (2 to 7): the normalised time of its frame
// in the 140-frame "MultiplyAnim"; none for any other value.
std::optional<float> MultiplierStopTime(int multiplier);

// The entries report, byte for byte as the backend has always read it.
std::string EntriesBody(long long count);
// The count of a report written by EntriesBody (or any {"details": {"entrys": n}}); none for
// another body.
std::optional<long long> EntriesOfBody(std::string_view body);

// The rest's countdown: whole minutes, then the whole seconds left over, two digits each at
// least ("60:00" for 3600 s, "00:59" for 59.5 s); negative times show "00:00".
std::string RestText(float seconds);

// Counted taps per second in a spree, so an auto-clicker cannot flood the count: a tap counts
// when fewer than MAXPERSECOND taps counted in the second before it.
class TapLimiter {
 public:
  explicit TapLimiter(int maxPerSecond = 15) : maxPerSecond_(maxPerSecond) {}
  bool Take(double now);
  void Reset() { times_.clear(); }

 private:
  int maxPerSecond_;
  std::vector<double> times_;
};

}  // namespace kivo
