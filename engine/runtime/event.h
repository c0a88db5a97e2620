#pragma once
// A control event (a button's click, a field's value change): bindings from the layout to
// named operations, plus listeners added by code.
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/runtime/ops.h"

namespace kivo {

struct EventBinding {
  Ref<Component> target;
  const OpInfo* op = nullptr;
  OpValue arg;  // constant argument; empty means the event passes its own value
};

void InvokeBinding(const EventBinding& b, const OpValue& dynamicArg);

template <class T>
OpValue ToOpValue(const T& v) {
  using D = std::remove_cvref_t<T>;
  if constexpr (std::is_same_v<D, bool>)
    return {v};
  else if constexpr (std::is_arithmetic_v<D> || std::is_enum_v<D>)
    return {static_cast<double>(v)};
  else if constexpr (std::is_convertible_v<D, std::string>)
    return {std::string(v)};
  else
    return {};
}

template <class... A>
class Event {
 public:
  static_assert(sizeof...(A) <= 1, "events carry at most one value");
  using Listener = std::function<void(A...)>;

  int AddListener(Listener l) {
    listeners_.emplace_back(++nextId_, std::move(l));
    return nextId_;
  }
  void RemoveListener(int id) {
    std::erase_if(listeners_, [id](auto& p) { return p.first == id; });
  }
  void RemoveAllListeners() { listeners_.clear(); }

  void Invoke(A... args) {
    // Copies so that a handler may change the bindings or destroy their owners.
    auto bindings = bindings_;
    OpValue dyn;
    if constexpr (sizeof...(A) == 1) dyn = ToOpValue(args...);
    for (auto& b : bindings) InvokeBinding(b, dyn);
    auto listeners = listeners_;
    for (auto& [id, l] : listeners) l(args...);
  }

  std::vector<EventBinding>& bindings() { return bindings_; }
  size_t Size() const { return bindings_.size() + listeners_.size(); }
  static constexpr int kArity = sizeof...(A);

 private:
  std::vector<EventBinding> bindings_;
  std::vector<std::pair<int, Listener>> listeners_;
  int nextId_ = 0;
};

template <class T>
struct IsEvent : std::false_type {};
template <class... A>
struct IsEvent<Event<A...>> : std::true_type {};

}  // namespace kivo
