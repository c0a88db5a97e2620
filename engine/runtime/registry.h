#pragma once
// Component types known by name. A registration line next to the class makes a type usable
// in layouts:
//
//   class Label : public Component { KIVO_COMPONENT(Label) ... };   // in the header
//   KIVO_REGISTER_COMPONENT(Label)                                  // in label.cpp
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/runtime/layout.h"
#include "engine/runtime/ops.h"

namespace kivo {

struct ComponentType {
  std::string_view name;
  std::function<std::unique_ptr<Component>()> create;
  uint32_t flags = 0;
  std::function<void(Component&, LayoutReader&)> read;
  std::function<nlohmann::json(Component&)> dump;
  OpTable ops;
};

class ComponentRegistry {
 public:
  static ComponentRegistry& Get();
  void Add(ComponentType type);
  const ComponentType* Find(std::string_view name) const;
  std::vector<std::string_view> Names() const;

 private:
  std::map<std::string, ComponentType, std::less<>> types_;
};

// A value type that writes itself into the dump (a sprite by its file).
template <class T>
concept DumpsItself = requires(const T& t) {
  { t.DumpValue() } -> std::convertible_to<nlohmann::json>;
};

// "@Canvas/Header/Value" for an object, "@Canvas/Header/Value#Label" for a component.
std::string RefText(const Object& object);
std::string RefText(const Component& component);

// A binding as { "target": "@path#Type", "op": "Name", "arg": constant }.
nlohmann::json DumpBinding(const EventBinding& binding);

// Writes a component's fields as JSON for debugging: values, and paths for references.
struct DumpVisitor {
  nlohmann::json& out;
  template <class T>
  void Field(std::string_view name, T& value) {
    out[std::string(name)] = Dump(value);
  }
  template <class M>
  void Op(std::string_view, M) {}

  template <class T>
  static nlohmann::json Dump(T& value) {
    if constexpr (IsRef<T>::value) {
      // What the reference points at once bound; the layout's text before that.
      if (auto* target = value.Get()) return RefText(*target);
      return value.Path().empty() ? nlohmann::json() : nlohmann::json(value.Path());
    } else if constexpr (IsEvent<T>::value) {
      // Bindings as written in data; listeners added by code are counted.
      nlohmann::json a = nlohmann::json::array();
      for (auto& b : value.bindings()) a.push_back(DumpBinding(b));
      if (value.Size() > value.bindings().size())
        a.push_back({{"listeners", value.Size() - value.bindings().size()}});
      return a;
    } else if constexpr (DumpsItself<T>) {
      return value.DumpValue();
    } else if constexpr (std::is_same_v<T, PrefabRef>) {
      return "@prefab:" + value.name;
    } else if constexpr (NamedEnum<T>) {
      std::string_view name = EnumToName(value);
      return name.empty() ? nlohmann::json(static_cast<long long>(value)) : nlohmann::json(name);
    } else if constexpr (std::is_enum_v<T>) {
      return static_cast<long long>(value);
    } else if constexpr (std::is_arithmetic_v<T> || std::is_same_v<T, std::string>) {
      return value;
    } else if constexpr (IsOptional<T>::value || IsSharedPtr<T>::value) {
      return value ? Dump(*value) : nlohmann::json();
    } else if constexpr (IsVector<T>::value) {
      nlohmann::json a = nlohmann::json::array();
      for (auto& e : value) a.push_back(Dump(e));
      return a;
    } else if constexpr (HasFields<T>) {
      nlohmann::json o = nlohmann::json::object();
      DumpVisitor v{o};
      value.Fields(v);
      return o;
    } else {
      return "?";
    }
  }
};

template <class T>
bool RegisterComponent() {
  ComponentType type;
  type.name = T::kTypeName;
  type.create = [] { return std::make_unique<T>(); };
  type.flags = CallbackFlagsOf<T>();
  if constexpr (HasFieldsFor<T, LayoutReader>) {
    type.read = [](Component& c, LayoutReader& r) { static_cast<T&>(c).Fields(r); };
    type.dump = [](Component& c) {
      nlohmann::json o = nlohmann::json::object();
      DumpVisitor v{o};
      static_cast<T&>(c).Fields(v);
      return o;
    };
    OpCollector<T> collector{type.ops};
    T probe;
    probe.Fields(collector);
  }
  ComponentRegistry::Get().Add(std::move(type));
  return true;
}

// A debugging dump of an object tree: names, flags and every component's fields.
nlohmann::json DumpObject(const Object& object);

}  // namespace kivo

#define KIVO_REGISTER_COMPONENT(Type) \
  [[maybe_unused]] static const bool kivo_registered_##Type = ::kivo::RegisterComponent<Type>();
