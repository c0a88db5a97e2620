#pragma once
// The game's random numbers: seeded, in separate named streams, with ranges of our own (the
// standard distributions give different numbers on different standard libraries, so a seed
// would not replay a run elsewhere).
//
//   auto& levels = GameRandom::Shared().Stream("levels");
//   int i = levels.Range(0, count);         // 0 .. count-1
//   float x = levels.Range(-2.0f, 2.0f);    // -2 .. 2
//
// Each stream's numbers depend only on the seed and the stream's name, so drawing from one
// stream never shifts another: taps that add a sound pick leave the tower the same. The seed
// is the "seed" setting (the app's --seed flag sets it); without one it is drawn at start and
// logged, so a run can be replayed.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>

namespace kivo {

// xoshiro256**, seeded through splitmix64.
class RandomStream {
 public:
  explicit RandomStream(uint64_t seed = 0);
  uint64_t NextU64();
  // A whole number in [minInclusive, maxExclusive), unbiased; minInclusive when the range is
  // empty.
  int Range(int minInclusive, int maxExclusive);
  // A number in [min, max], both ends reachable.
  float Range(float min, float max);
  // A number in [0, 1].
  float Value();
  // True with probability p (0..1).
  bool Chance(float p);

 private:
  uint64_t s_[4];
};

class GameRandom {
 public:
  explicit GameRandom(uint64_t seed) { Seed(seed); }
  // The run's service, seeded from the "seed" setting on first use.
  static GameRandom& Shared();

  uint64_t seed() const { return seed_; }
  // Starts every stream over from a new seed.
  void Seed(uint64_t seed);
  // The stream of that name, made on first use.
  RandomStream& Stream(std::string_view name);

 private:
  uint64_t seed_ = 0;
  std::map<std::string, RandomStream, std::less<>> streams_;
};

}  // namespace kivo
