/*
 * Keeps one process-wide table of 32 layer names and a symmetric collision matrix, and turns layer
 * names in layouts into indices and mask bits. The table starts with built-in values, and the
 * first ordinary lookup reads layers.json over them if the file exists. Lookups, edits and the
 * file reader share the table through Get, whose flag lets the reader and Reset reach it without
 * starting a load.
 */
#include "engine/runtime/layers.h"

#include <array>
#include <fstream>

#include "engine/runtime/log.h"

namespace kivo {

namespace {

struct Table {
  std::array<std::string, Layers::kCount> names;
  std::array<uint32_t, Layers::kCount> collides;  // bit b of collides[a]: a and b may touch
  bool loaded = false;

  Table() { Builtin(); }
  void Builtin() {
    names = {};
    names[0] = "Default";
    names[5] = "UI";
    collides.fill(0xFFFFFFFFu);
  }
};

Table& Get(bool load = true) {
  static Table table;
  if (load && !table.loaded) {
    // Set before the read because LoadFile calls IndexOf, which comes back here and would
    // otherwise start the load again.
    table.loaded = true;
    std::string path = std::string(KIVO_ASSETS_DIR) + "/layers.json";
    if (std::ifstream(path)) {
      std::string error;
      if (!Layers::LoadFile(path, error)) log::Error(error);
    }
  }
  return table;
}

bool InRange(int i) {
  return i >= 0 && i < Layers::kCount;
}

}  // namespace

int Layers::IndexOf(std::string_view name) {
  // Unnamed slots hold empty strings, so an empty query would match the first of them.
  if (name.empty()) return -1;
  auto& t = Get();
  for (int i = 0; i < kCount; ++i)
    if (t.names[static_cast<size_t>(i)] == name) return i;
  return -1;
}

std::string Layers::NameOf(int index) {
  return InRange(index) ? Get().names[static_cast<size_t>(index)] : std::string();
}

bool Layers::SetName(int index, std::string name) {
  if (!InRange(index)) return false;
  Get().names[static_cast<size_t>(index)] = std::move(name);
  return true;
}

bool Layers::Collide(int a, int b) {
  // An index outside 0 to 31 counts as colliding and must not reach the array or the shift.
  if (!InRange(a) || !InRange(b)) return true;
  return (Get().collides[static_cast<size_t>(a)] >> b & 1u) != 0;
}

void Layers::IgnoreCollision(int a, int b, bool ignore) {
  if (!InRange(a) || !InRange(b)) return;
  auto& c = Get().collides;
  // Called for both orders of the pair, since Collide(a, b) reads just row a.
  auto set = [&](int x, int y) {
    if (ignore)
      c[static_cast<size_t>(x)] &= ~(1u << y);
    else
      c[static_cast<size_t>(x)] |= 1u << y;
  };
  set(a, b);
  set(b, a);
}

void Layers::Reset() {
  auto& t = Get(false);
  // Marking the table loaded without reading keeps a later lookup from putting the file's settings
  // back.
  t.loaded = true;
  t.Builtin();
}

std::string Layers::KnownNames() {
  std::string out;
  for (auto& n : Get().names)
    if (!n.empty()) out += (out.empty() ? "" : ", ") + n;
  return out;
}

bool Layers::LoadFile(const std::string& path, std::string& error) {
  std::ifstream in(path);
  auto j = nlohmann::json::parse(in, nullptr, false);
  if (j.is_discarded() || !j.is_object()) {
    error = path + ": not a JSON object";
    return false;
  }
  auto& t = Get(false);
  t.loaded = true;
  // Names go in before the pairs below, which look them up. Entries stored before a malformed one
  // stay in the table.
  if (auto it = j.find("layers"); it != j.end()) {
    if (!it->is_object()) {
      error = path + ": \"layers\" must map names to indices";
      return false;
    }
    for (auto& [name, index] : it->items()) {
      if (!index.is_number_integer() || !InRange(index.get<int>())) {
        error = path + ": layer \"" + name + "\" needs an index from 0 to 31";
        return false;
      }
      t.names[index.get<size_t>()] = name;
    }
  }
  if (auto it = j.find("ignoreCollisions"); it != j.end()) {
    if (!it->is_array()) {
      error = path + ": \"ignoreCollisions\" must be a list of name pairs";
      return false;
    }
    for (auto& pair : *it) {
      if (!pair.is_array() || pair.size() != 2 || !pair[0].is_string() || !pair[1].is_string()) {
        error = path + ": each entry of \"ignoreCollisions\" is a pair of layer names";
        return false;
      }
      int a = IndexOf(pair[0].get<std::string>()), b = IndexOf(pair[1].get<std::string>());
      if (a < 0 || b < 0) {
        error = path + ": \"ignoreCollisions\" names an unknown layer in " + pair.dump();
        return false;
      }
      IgnoreCollision(a, b);
    }
  }
  return true;
}

bool LayerMask::FromLayout(const nlohmann::json& j, LayerMask& out, LayoutBuild&,
                           std::string& error) {
  if (j.is_number_integer()) {
    // Keeps the low 32 bits, so -1 selects all layers.
    out.bits = static_cast<uint32_t>(j.get<long long>());
    return true;
  }
  auto one = [&](const nlohmann::json& n, uint32_t& bits) {
    if (!n.is_string()) {
      error = "expected layer names";
      return false;
    }
    int i = Layers::IndexOf(n.get<std::string>());
    if (i < 0) {
      error =
          "no layer named \"" + n.get<std::string>() + "\" (known: " + Layers::KnownNames() + ")";
      return false;
    }
    bits |= 1u << i;
    return true;
  };
  // Gathered apart so that a bad name leaves the result unchanged. With the built-in names,
  // ["Default", "UI"] gives 1 | 32 = 33; an empty list gives 0.
  uint32_t bits = 0;
  if (j.is_array()) {
    for (auto& n : j)
      if (!one(n, bits)) return false;
  } else if (!one(j, bits)) {
    return false;
  }
  out.bits = bits;
  return true;
}

}  // namespace kivo
