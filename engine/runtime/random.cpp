/*
 * Turns one seed into repeatable random draws. Looking up a stream by name mixes the name's hash
 * with the seed and expands the result into four state words, which NextU64 then advances. The
 * integer, float and chance draws all take their bits from NextU64, so a result depends on how
 * many draws came before it on that stream. Settings must be installed before the first call to
 * Shared, which fixes the seed.
 */
#include "engine/runtime/random.h"

#include <charconv>
#include <random>

#include "engine/runtime/log.h"
#include "engine/runtime/settings.h"

namespace kivo {

namespace {

uint64_t SplitMix(uint64_t& x) {
  uint64_t z = (x += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

uint64_t Rotl(uint64_t x, int k) {
  return (x << k) | (x >> (64 - k));
}

// FNV-1a: a stream's name as a number, the same on every platform.
uint64_t HashName(std::string_view name) {
  uint64_t h = 0xCBF29CE484222325ull;
  for (unsigned char c : name) {
    h ^= c;
    h *= 0x100000001B3ull;
  }
  return h;
}

}  // namespace

RandomStream::RandomStream(uint64_t seed) {
  uint64_t x = seed;
  // SplitMix moves x on at each call, so the four words come from different inputs and cannot all
  // be zero, a state the generator would never leave.
  for (auto& s : s_) s = SplitMix(x);
}

uint64_t RandomStream::NextU64() {
  uint64_t result = Rotl(s_[1] * 5, 7) * 9;
  uint64_t t = s_[1] << 17;
  s_[2] ^= s_[0];
  s_[3] ^= s_[1];
  s_[1] ^= s_[2];
  s_[0] ^= s_[3];
  s_[2] ^= t;
  s_[3] = Rotl(s_[3], 45);
  return result;
}

int RandomStream::Range(int minInclusive, int maxExclusive) {
  if (maxExclusive <= minInclusive) return minInclusive;
  // Widened before subtracting, because a range such as INT_MIN to INT_MAX spans 4294967295 and
  // would overflow an int.
  uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(maxExclusive) - minInclusive);
  // Rejection keeps every value equally likely: drop the top partial copy of the span.
  uint64_t limit = UINT64_MAX - UINT64_MAX % span;
  uint64_t r;
  do r = NextU64();
  while (r >= limit);
  return static_cast<int>(minInclusive + static_cast<int64_t>(r % span));
}

float RandomStream::Value() {
  // 24 bits: every float step of [0, 1] with both ends.
  return static_cast<float>(NextU64() >> 40) / static_cast<float>((1u << 24) - 1);
}

float RandomStream::Range(float min, float max) {
  return min + (max - min) * Value();
}

bool RandomStream::Chance(float p) {
  return static_cast<float>(NextU64() >> 40) < p * (1u << 24);
}

void GameRandom::Seed(uint64_t seed) {
  seed_ = seed;
  // Destroys the streams, so a reference obtained from Stream before this call must not be used
  // after it.
  streams_.clear();
}

RandomStream& GameRandom::Stream(std::string_view name) {
  auto it = streams_.find(name);
  // Map nodes do not move, so a returned reference stays valid while further streams are added.
  if (it == streams_.end())
    it = streams_.emplace(std::string(name), RandomStream(seed_ ^ HashName(name))).first;
  return it->second;
}

GameRandom& GameRandom::Shared() {
  static GameRandom shared = [] {
    uint64_t seed = 0;
    auto text = Settings::Current().Get("seed");
    bool ok = false;
    if (text) {
      auto [p, ec] = std::from_chars(text->data(), text->data() + text->size(), seed);
      // The whole text has to be consumed: "12ab" parses as 12 but stops early, so it counts as
      // not ok.
      ok = ec == std::errc() && p == text->data() + text->size();
      if (!ok)
        log::Warning("The seed setting \"" + *text +
                     "\" is not a whole number; a seed is drawn instead.");
    }
    if (!ok) {
      std::random_device device;
      seed = (static_cast<uint64_t>(device()) << 32) ^ device();
    }
    log::Info("Game random seed " + std::to_string(seed));
    return GameRandom(seed);
  }();
  return shared;
}

}  // namespace kivo
