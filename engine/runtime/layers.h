#pragma once
// Named layers and the collision matrix between them. An object carries a layer index
// (0..31); layouts may name it ("layer": "Ground"), and a layer mask in a layout lists names
// (["Ground", "Wall"]) or gives the bits as an integer. The names and the pairs of layers that
// never collide come from assets/layers.json when it is there:
//
//   { "layers": {"Ground": 8, "Wall": 9, "Player": 10},
//     "ignoreCollisions": [["Player", "Coin"]] }
//
// "Default" (0) and "UI" (5) are always known. The table is one per run, read on first use;
// tests set names and pairs from code.
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

namespace kivo {

class LayoutBuild;

class Layers {
 public:
  static constexpr int kCount = 32;
  // The index of a named layer, or -1.
  static int IndexOf(std::string_view name);
  // The name of a layer ("" when unnamed or out of range).
  static std::string NameOf(int index);
  // Names a layer (an empty name forgets it); false for an index out of range.
  static bool SetName(int index, std::string name);
  // Whether objects on the two layers may touch (true unless ignored).
  static bool Collide(int a, int b);
  static void IgnoreCollision(int a, int b, bool ignore = true);
  // Reads a layers file over the built-in table; false with the error when it is malformed.
  static bool LoadFile(const std::string& path, std::string& error);
  // Back to the built-in names with every pair colliding (tests).
  static void Reset();
  // The known names, for messages ("Default, UI, Ground").
  static std::string KnownNames();
};

struct LayerMask {
  uint32_t bits = 0xFFFFFFFFu;

  static LayerMask All() { return {}; }
  static LayerMask None() { return {0}; }
  static LayerMask Of(int layer) {
    return {layer >= 0 && layer < Layers::kCount ? 1u << layer : 0u};
  }
  bool Contains(int layer) const {
    return layer >= 0 && layer < Layers::kCount && (bits >> layer & 1u) != 0;
  }
  friend bool operator==(LayerMask, LayerMask) = default;

  // A list of layer names, one name, or the bits as an integer; an unknown name is an error
  // that lists the known ones.
  static bool FromLayout(const nlohmann::json& j, LayerMask& out, LayoutBuild& build,
                         std::string& error);
  template <class V>
  void Fields(V& v) {
    v.Field("bits", bits);
  }
};

}  // namespace kivo
