/*
 * Builds a table of named operations whose different signatures are hidden behind one callable
 * type. OpCollector visits a class's field list, ignores the fields, and wraps each method in a
 * lambda stored in an OpTable. On a call, the lambda passes the OpValue through detail::Convert
 * and runs the method only if the argument fits; otherwise it returns false with the reason.
 */
#pragma once
// Operations that layouts bind to control events, declared in a class's field list with
// v.Op("Name", &Class::Method). An operation takes no argument or one (text, number, bool,
// object or component); layouts give a constant argument or let the event pass its own.
#include <functional>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

#include "engine/runtime/ref.h"

namespace kivo {

class Object;
class Component;

// The order of the alternatives matters: Convert tests for index 0 (empty), 4 (object) and 5
// (component) by number.
struct OpValue {
  std::variant<std::monostate, bool, double, std::string, Ref<Object>, Ref<Component>> value;
  bool Empty() const { return value.index() == 0; }
};

enum class OpArgKind { None, Bool, Number, Text, Object, Component };

struct OpInfo {
  std::string name;
  OpArgKind arg = OpArgKind::None;
  // Calls the operation; returns false with a reason when the argument does not fit.
  std::function<bool(Component&, const OpValue&, std::string&)> invoke;
};

class OpTable {
 public:
  void Add(OpInfo info) { ops_.push_back(std::move(info)); }
  // The first entry wins when names repeat. The pointer goes stale after a later Add, which may
  // reallocate the vector.
  const OpInfo* Find(std::string_view name) const {
    for (auto& op : ops_)
      if (op.name == name) return &op;
    return nullptr;
  }
  const std::vector<OpInfo>& All() const { return ops_; }

 private:
  std::vector<OpInfo> ops_;
};

namespace detail {

template <class A>
constexpr OpArgKind ArgKindOf() {
  using D = std::remove_cvref_t<A>;
  // The order of the tests matters: bool is also arithmetic, and Object* is also a pointer, so
  // each must be caught before the wider case.
  if constexpr (std::is_same_v<D, bool>)
    return OpArgKind::Bool;
  else if constexpr (std::is_arithmetic_v<D> || std::is_enum_v<D>)
    return OpArgKind::Number;
  else if constexpr (std::is_same_v<D, std::string> || std::is_same_v<D, std::string_view>)
    return OpArgKind::Text;
  else if constexpr (std::is_same_v<D, Object*>)
    return OpArgKind::Object;
  else if constexpr (std::is_pointer_v<D>)
    return OpArgKind::Component;
  else
    static_assert(sizeof(A) == 0, "unsupported operation argument type");
}

Component* ComponentOf(const OpValue& v);
Object* ObjectOf(const OpValue& v);

// Bools and numbers convert into each other, while text accepts only text. An empty value fits
// only object and component arguments.
template <class A>
bool Convert(const OpValue& v, std::remove_cvref_t<A>& out, std::string& err) {
  using D = std::remove_cvref_t<A>;
  if constexpr (std::is_same_v<D, bool>) {
    if (auto* b = std::get_if<bool>(&v.value)) return out = *b, true;
    if (auto* d = std::get_if<double>(&v.value)) return out = *d != 0, true;
  } else if constexpr (std::is_arithmetic_v<D> || std::is_enum_v<D>) {
    // A fraction is cut off for integer types, so 2.9 becomes 2.
    if (auto* d = std::get_if<double>(&v.value)) return out = static_cast<D>(*d), true;
    if (auto* b = std::get_if<bool>(&v.value)) return out = static_cast<D>(*b ? 1 : 0), true;
  } else if constexpr (std::is_same_v<D, std::string> || std::is_same_v<D, std::string_view>) {
    // A string_view result points into v, so v must outlive its use.
    if (auto* s = std::get_if<std::string>(&v.value)) return out = *s, true;
  } else if constexpr (std::is_same_v<D, Object*>) {
    if (v.value.index() == 4 || v.value.index() == 0) return out = ObjectOf(v), true;
  } else if constexpr (std::is_pointer_v<D>) {
    if (v.value.index() == 5 || v.value.index() == 0) {
      // The cast gives null for a component of another type. Null is accepted only when the value
      // was empty; otherwise it is reported as a mismatch.
      out = dynamic_cast<D>(ComponentOf(v));
      if (out || v.value.index() == 0) return true;
      err = "the component does not have the type the operation takes";
      return false;
    }
  }
  err = "the argument does not have the type the operation takes";
  return false;
}

}  // namespace detail

// Collects the operations of a class's field list.
template <class C>
struct OpCollector {
  OpTable& table;
  // Does nothing, but lets the same field list that declares data members be walked for
  // operations.
  template <class T>
  void Field(std::string_view, T&) {}

  // T is the class that declares the method, which may be a base of C, hence the cast to C first
  // and then to T.
  template <class R, class T>
  void Op(std::string_view name, R (T::*method)()) {
    table.Add(
        {std::string(name), OpArgKind::None, [method](Component& c, const OpValue&, std::string&) {
           (static_cast<T&>(static_cast<C&>(c)).*method)();
           return true;
         }});
  }
  template <class R, class T, class A>
  void Op(std::string_view name, R (T::*method)(A)) {
    table.Add({std::string(name), detail::ArgKindOf<A>(),
               [method](Component& c, const OpValue& v, std::string& err) {
                 // Holds the converted argument without const or reference, so that type must be
                 // default constructible.
                 std::remove_cvref_t<A> arg{};
                 if (!detail::Convert<A>(v, arg, err)) return false;
                 (static_cast<T&>(static_cast<C&>(c)).*method)(arg);
                 return true;
               }});
  }
};

}  // namespace kivo
