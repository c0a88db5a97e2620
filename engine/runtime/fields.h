#pragma once
// One field list per class. A component or record declares its fields and the operations
// that layouts may bind exactly once:
//
//   template <class V> void Fields(V& v) {
//     v.Field("coins", coins);
//     v.Field("coinsText", coinsText);          // Ref<Label>: a path in a layout
//     v.Op("AddCoins", &MoneyManager::AddCoins); // bindable from a control event
//   }
//
// The same declaration serves the layout loader, the JSON record reader and writer and the
// debug dump; each is a visitor with Field(name, T&) and Op(name, member-function-pointer).
// Visitors that do not care about operations ignore Op.
#include <concepts>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace kivo {

// Does T declare Fields for visitor V?
template <class T, class V>
concept HasFieldsFor = requires(T& t, V& v) {
  t.Fields(v);
};

// A visitor that does nothing; also the probe used by HasFields.
struct NullVisitor {
  template <class T>
  void Field(std::string_view, T&) {}
  template <class M>
  void Op(std::string_view, M) {}
};

template <class T>
concept HasFields = HasFieldsFor<T, NullVisitor>;

template <class T>
struct IsVector : std::false_type {};
template <class T, class A>
struct IsVector<std::vector<T, A>> : std::true_type {};

template <class T>
struct IsSharedPtr : std::false_type {};
template <class T>
struct IsSharedPtr<std::shared_ptr<T>> : std::true_type {};

template <class T>
struct IsOptional : std::false_type {};
template <class T>
struct IsOptional<std::optional<T>> : std::true_type {};

// Counts the declared fields of a record; used by debug tools and tests.
struct FieldCounter {
  int count = 0;
  template <class T>
  void Field(std::string_view, T&) {
    ++count;
  }
  template <class M>
  void Op(std::string_view, M) {}
};

}  // namespace kivo
