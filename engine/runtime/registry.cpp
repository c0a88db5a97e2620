/*
 * Keeps the table of component types and uses it to turn live objects into JSON and to carry out
 * event bindings. DumpObject walks the tree depth first and looks up each component's type by name
 * to find its dump function. References come out as path text built by RefText, which DumpBinding
 * shares. InvokeBinding resolves a binding's target and argument at call time and hands them to
 * the operation.
 */
#include "engine/runtime/registry.h"

#include "engine/runtime/log.h"

namespace kivo {

ComponentRegistry& ComponentRegistry::Get() {
  static ComponentRegistry registry;
  return registry;
}

void ComponentRegistry::Add(ComponentType type) {
  std::string name(type.name);
  // The first registration of a name stays in force; a later one is logged and dropped.
  if (types_.count(name)) {
    log::Error("Component type \"" + name + "\" is registered twice.");
    return;
  }
  types_.emplace(std::move(name), std::move(type));
}

const ComponentType* ComponentRegistry::Find(std::string_view name) const {
  auto it = types_.find(name);
  return it == types_.end() ? nullptr : &it->second;
}

std::vector<std::string_view> ComponentRegistry::Names() const {
  std::vector<std::string_view> out;
  // Names come out in the map's sorted order. The views point at the text behind type.name, not at
  // the map's keys.
  for (auto& [name, type] : types_) out.push_back(type.name);
  return out;
}

nlohmann::json DumpObject(const Object& object) {
  nlohmann::json o;
  o["name"] = object.name();
  if (!object.tag().empty()) o["tag"] = object.tag();
  o["active"] = object.activeSelf();
  o["position"] = {object.localPosition().x, object.localPosition().y};
  auto& comps = o["components"] = nlohmann::json::array();
  for (auto& c : object.components()) {
    nlohmann::json cj = nlohmann::json::object();
    if (const ComponentType* t = ComponentRegistry::Get().Find(c->TypeName()); t && t->dump)
      cj = t->dump(*c);
    // Set after the type's own dump, so it overwrites a field that is also called "type". A
    // component with no dump function still appears, with this entry alone.
    cj["type"] = std::string(c->TypeName());
    comps.push_back(std::move(cj));
  }
  if (object.childCount()) {
    auto& kids = o["children"] = nlohmann::json::array();
    for (auto& k : object.children()) kids.push_back(DumpObject(*k));
  }
  return o;
}

// Appended piece by piece: GCC 12 at -O3 reports false overflows in "@" + text.
std::string RefText(const Object& object) {
  std::string out = "@";
  out.append(object.Path());
  return out;
}
std::string RefText(const Component& component) {
  std::string out = RefText(component.object());
  out.push_back('#');
  out.append(component.TypeName());
  return out;
}

nlohmann::json DumpBinding(const EventBinding& binding) {
  nlohmann::json b = nlohmann::json::object();
  // A live target is written with its current path, which may differ from the layout text used
  // when the target is unbound or gone.
  if (Component* c = binding.target.Get())
    b["target"] = RefText(*c);
  else
    b["target"] = binding.target.Path();
  b["op"] = binding.op ? nlohmann::json(binding.op->name) : nlohmann::json();
  std::visit(
      [&](auto& v) {
        using V = std::decay_t<decltype(v)>;
        // A reference argument follows the same rule as the target, and an empty argument leaves
        // "arg" out altogether.
        if constexpr (std::is_same_v<V, Ref<Object>> || std::is_same_v<V, Ref<Component>>)
          b["arg"] = v.Get() ? RefText(*v.Get()) : v.Path();
        else if constexpr (!std::is_same_v<V, std::monostate>)
          b["arg"] = v;
      },
      binding.arg.value);
  return b;
}

namespace detail {
Component* ComponentOf(const OpValue& v) {
  if (auto* r = std::get_if<Ref<Component>>(&v.value)) return r->Get();
  return nullptr;
}
Object* ObjectOf(const OpValue& v) {
  if (auto* r = std::get_if<Ref<Object>>(&v.value)) return r->Get();
  // A component reference also serves where an object is wanted, by way of the object that holds
  // it.
  if (auto* r = std::get_if<Ref<Component>>(&v.value))
    return r->Get() ? &r->Get()->object() : nullptr;
  return nullptr;
}
}  // namespace detail

void InvokeBinding(const EventBinding& b, const OpValue& dynamicArg) {
  Component* c = b.target.Get();
  if (!c || !b.op) return;
  // A constant written in the binding wins over the value the event passes: with 5 in the binding
  // and 8 from the event, the operation gets 5.
  const OpValue& arg = b.arg.Empty() ? dynamicArg : b.arg;
  std::string err;
  if (!b.op->invoke(*c, arg, err))
    log::Error("Operation \"" + b.op->name + "\" on \"" + c->object().Path() +
               "\" was not called: " + err);
}

}  // namespace kivo
