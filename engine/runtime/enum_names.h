/*
 * Builds a constant table of value and name pairs from a list of enumerators and searches it in
 * both directions. KIVO_ENUM_NAMES counts its arguments, picks the KIVO_ENUM_EACH_ macro of that
 * number and defines a KivoEnumNames overload around the result. The NamedEnum concept detects
 * that overload, and EnumNamesOf hands its table to the lookup templates. Lookups are linear
 * scans, and a list holds from 1 to 32 enumerators.
 */
#pragma once
// One name table per enum that layouts set, next to the enum:
//
//   enum class TextAnchor { UpperLeft, ... };
//   KIVO_ENUM_NAMES(TextAnchor, UpperLeft, UpperCenter, ...)   // every enumerator, once
//
// The layout loader reads values by these names ("alignment": "MiddleRight") and the object
// dump writes them, so a layout never carries a bare number whose meaning lives elsewhere.
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>

namespace kivo {

template <class E>
struct EnumName {
  E value;
  // Views the string literal made by KIVO_ENUM_NAME_ENTRY, so it stays valid for the whole run.
  std::string_view name;
};

// An enum with a table, found by argument-dependent lookup of KivoEnumNames(E).
template <class E>
concept NamedEnum = std::is_enum_v<E> && requires(E e) {
  { KivoEnumNames(e) } -> std::convertible_to<std::span<const EnumName<E>>>;
};

template <NamedEnum E>
std::span<const EnumName<E>> EnumNamesOf() {
  // The value passed only selects the overload by its type, so it need not be one of the listed
  // enumerators.
  return KivoEnumNames(E{});
}

// The value's name, or empty for a value outside the table.
template <NamedEnum E>
std::string_view EnumToName(E value) {
  // If two listed enumerators share a value, the first in the table gives the name.
  for (auto& n : EnumNamesOf<E>())
    if (n.value == value) return n.name;
  return {};
}

// Matches the exact spelling, including case: "sliced" does not find Sliced. An unknown name gives
// nullopt, which keeps it distinct from an enumerator whose value is 0.
template <NamedEnum E>
std::optional<E> EnumFromName(std::string_view name) {
  for (auto& n : EnumNamesOf<E>())
    if (n.name == name) return n.value;
  return std::nullopt;
}

// "UpperLeft, UpperCenter, ..." for messages that name the choices.
template <NamedEnum E>
std::string EnumChoices() {
  std::string out;
  for (auto& n : EnumNamesOf<E>()) {
    if (!out.empty()) out += ", ";
    out += n.name;
  }
  return out;
}

}  // namespace kivo

// Expands KIVO_ENUM_NAME_ENTRY(Enum, x) for each of up to 32 enumerators.
#define KIVO_ENUM_EACH_1(E, x) KIVO_ENUM_NAME_ENTRY(E, x)
#define KIVO_ENUM_EACH_2(E, x, ...) KIVO_ENUM_NAME_ENTRY(E, x), KIVO_ENUM_EACH_1(E, __VA_ARGS__)
// Each step emits one entry and passes the rest down. With names a, b and c, this emits a and
// calls the 2 version, which emits b and calls the 1 version for c. Numbered macros are needed
// because a macro cannot expand itself recursively.
#define KIVO_ENUM_EACH_3(E, x, ...) KIVO_ENUM_NAME_ENTRY(E, x), KIVO_ENUM_EACH_2(E, __VA_ARGS__)
#define KIVO_ENUM_EACH_4(E, x, ...) KIVO_ENUM_NAME_ENTRY(E, x), KIVO_ENUM_EACH_3(E, __VA_ARGS__)
#define KIVO_ENUM_EACH_5(E, x, ...) KIVO_ENUM_NAME_ENTRY(E, x), KIVO_ENUM_EACH_4(E, __VA_ARGS__)
#define KIVO_ENUM_EACH_6(E, x, ...) KIVO_ENUM_NAME_ENTRY(E, x), KIVO_ENUM_EACH_5(E, __VA_ARGS__)
#define KIVO_ENUM_EACH_7(E, x, ...) KIVO_ENUM_NAME_ENTRY(E, x), KIVO_ENUM_EACH_6(E, __VA_ARGS__)
#define KIVO_ENUM_EACH_8(E, x, ...) KIVO_ENUM_NAME_ENTRY(E, x), KIVO_ENUM_EACH_7(E, __VA_ARGS__)
#define KIVO_ENUM_EACH_9(E, x, ...) KIVO_ENUM_NAME_ENTRY(E, x), KIVO_ENUM_EACH_8(E, __VA_ARGS__)
#define KIVO_ENUM_EACH_10(E, x, ...) KIVO_ENUM_NAME_ENTRY(E, x), KIVO_ENUM_EACH_9(E, __VA_ARGS__)
#define KIVO_ENUM_EACH_11(E, x, ...) KIVO_ENUM_NAME_ENTRY(E, x), KIVO_ENUM_EACH_10(E, __VA_ARGS__)
#define KIVO_ENUM_EACH_12(E, x, ...) KIVO_ENUM_NAME_ENTRY(E, x), KIVO_ENUM_EACH_11(E, __VA_ARGS__)
#define KIVO_ENUM_EACH_13(E, x, ...) KIVO_ENUM_NAME_ENTRY(E, x), KIVO_ENUM_EACH_12(E, __VA_ARGS__)
#define KIVO_ENUM_EACH_14(E, x, ...) KIVO_ENUM_NAME_ENTRY(E, x), KIVO_ENUM_EACH_13(E, __VA_ARGS__)
#define KIVO_ENUM_EACH_15(E, x, ...) KIVO_ENUM_NAME_ENTRY(E, x), KIVO_ENUM_EACH_14(E, __VA_ARGS__)
#define KIVO_ENUM_EACH_16(E, x, ...) KIVO_ENUM_NAME_ENTRY(E, x), KIVO_ENUM_EACH_15(E, __VA_ARGS__)
#define KIVO_ENUM_EACH_17(E, x, ...) KIVO_ENUM_NAME_ENTRY(E, x), KIVO_ENUM_EACH_16(E, __VA_ARGS__)
#define KIVO_ENUM_EACH_18(E, x, ...) KIVO_ENUM_NAME_ENTRY(E, x), KIVO_ENUM_EACH_17(E, __VA_ARGS__)
#define KIVO_ENUM_EACH_19(E, x, ...) KIVO_ENUM_NAME_ENTRY(E, x), KIVO_ENUM_EACH_18(E, __VA_ARGS__)
#define KIVO_ENUM_EACH_20(E, x, ...) KIVO_ENUM_NAME_ENTRY(E, x), KIVO_ENUM_EACH_19(E, __VA_ARGS__)
#define KIVO_ENUM_EACH_21(E, x, ...) KIVO_ENUM_NAME_ENTRY(E, x), KIVO_ENUM_EACH_20(E, __VA_ARGS__)
#define KIVO_ENUM_EACH_22(E, x, ...) KIVO_ENUM_NAME_ENTRY(E, x), KIVO_ENUM_EACH_21(E, __VA_ARGS__)
#define KIVO_ENUM_EACH_23(E, x, ...) KIVO_ENUM_NAME_ENTRY(E, x), KIVO_ENUM_EACH_22(E, __VA_ARGS__)
#define KIVO_ENUM_EACH_24(E, x, ...) KIVO_ENUM_NAME_ENTRY(E, x), KIVO_ENUM_EACH_23(E, __VA_ARGS__)
#define KIVO_ENUM_EACH_25(E, x, ...) KIVO_ENUM_NAME_ENTRY(E, x), KIVO_ENUM_EACH_24(E, __VA_ARGS__)
#define KIVO_ENUM_EACH_26(E, x, ...) KIVO_ENUM_NAME_ENTRY(E, x), KIVO_ENUM_EACH_25(E, __VA_ARGS__)
#define KIVO_ENUM_EACH_27(E, x, ...) KIVO_ENUM_NAME_ENTRY(E, x), KIVO_ENUM_EACH_26(E, __VA_ARGS__)
#define KIVO_ENUM_EACH_28(E, x, ...) KIVO_ENUM_NAME_ENTRY(E, x), KIVO_ENUM_EACH_27(E, __VA_ARGS__)
#define KIVO_ENUM_EACH_29(E, x, ...) KIVO_ENUM_NAME_ENTRY(E, x), KIVO_ENUM_EACH_28(E, __VA_ARGS__)
#define KIVO_ENUM_EACH_30(E, x, ...) KIVO_ENUM_NAME_ENTRY(E, x), KIVO_ENUM_EACH_29(E, __VA_ARGS__)
#define KIVO_ENUM_EACH_31(E, x, ...) KIVO_ENUM_NAME_ENTRY(E, x), KIVO_ENUM_EACH_30(E, __VA_ARGS__)
#define KIVO_ENUM_EACH_32(E, x, ...) KIVO_ENUM_NAME_ENTRY(E, x), KIVO_ENUM_EACH_31(E, __VA_ARGS__)
// Yields its 33rd argument, whatever the first 32 are. Raising the limit means extending this
// list, the numbers in KIVO_ENUM_COUNT and the KIVO_ENUM_EACH_ chain together.
#define KIVO_ENUM_PICK(_1, _2, _3, _4, _5, _6, _7, _8, _9, _10, _11, _12, _13, _14, _15, _16, _17, \
                       _18, _19, _20, _21, _22, _23, _24, _25, _26, _27, _28, _29, _30, _31, _32,  \
                       N, ...)                                                                     \
  N
// The names push the descending numbers to the right, so the one landing in 33rd place is their
// count. For Simple and Sliced, the two names and the numbers 32 to 3 fill 32 places, and the next
// is 2.
#define KIVO_ENUM_COUNT(...)                                                                      \
  KIVO_ENUM_PICK(__VA_ARGS__, 32, 31, 30, 29, 28, 27, 26, 25, 24, 23, 22, 21, 20, 19, 18, 17, 16, \
                 15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1)
#define KIVO_ENUM_CAT2(a, b) a##b
// The extra level lets KIVO_ENUM_COUNT expand to a number first. Pasting directly with ## would
// join the unexpanded macro name instead.
#define KIVO_ENUM_CAT(a, b) KIVO_ENUM_CAT2(a, b)
// Fully qualified with ::kivo:: so that the table can also be built for enums in other namespaces.
#define KIVO_ENUM_NAME_ENTRY(E, x) \
  ::kivo::EnumName<E> {            \
    E::x, #x                       \
  }

// Use it at namespace scope in the enum's own namespace, where argument-dependent lookup searches.
// For an enum nested in a class, that is the namespace around the class, after the class body. The
// array is static, so the returned span stays valid after the call, and inline lets several source
// files include the definition.
#define KIVO_ENUM_NAMES(Enum, ...)                                                        \
  inline std::span<const ::kivo::EnumName<Enum>> KivoEnumNames(Enum) {                    \
    static constexpr ::kivo::EnumName<Enum> kNames[] = {                                  \
        KIVO_ENUM_CAT(KIVO_ENUM_EACH_, KIVO_ENUM_COUNT(__VA_ARGS__))(Enum, __VA_ARGS__)}; \
    return kNames;                                                                        \
  }
