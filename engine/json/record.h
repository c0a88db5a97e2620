#pragma once
// JSON records driven by each record's field list (engine/runtime/fields.h):
//
//   struct Product { std::string id; int price = 0;
//     template <class V> void Fields(V& v) { v.Field("id", id); v.Field("price", price); } };
//
//   JsonResult<std::vector<Product>> r = ListFromJson<Product>(answerText);
//   if (!r) { log::Error(...); return; }       // r.null: the text was empty or JSON null
//   std::string body = ToJson(product);       // members in declaration order
//
// Reading matches member names to field names without regard to letter case (an exact
// match wins). Absent members leave the field as it was (text empty, number 0, flag false,
// std::optional absent); members without a field are ignored. Supported field types: bool,
// integers, float, double, enums (as integers), std::string, std::optional<T>,
// std::vector<T>, nested records, and nlohmann::json (kept as it is).
//
// Two modes:
// - Lenient (backend answers, the default): a value of the wrong type leaves the field as it
//   was. A list element of the wrong type reads as the element's default. Backends often quote
//   numbers, so a text holding a whole number (or, for float fields, any finite number) fills a
//   number field, "true"/"false" fill a flag, and a number or flag read into a text field gives its
//   JSON text ("12", "true"). A float with a whole value fills an integer field; one outside the
//   integer's range does not.
// - Strict (layouts): exact types only (an integer may fill a float); an unknown member or a
//   wrong type is an error naming the member or field by its path ("rooms[2].product.id").
//
// Text that is not JSON, or not the expected top-level shape (an object for a record, an
// array for a list), gives a result without value and with an error; no exception escapes.
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/runtime/fields.h"

namespace kivo {

struct ReadOptions {
  bool strict = false;
  static ReadOptions Strict() { return {true}; }
  static ReadOptions Lenient() { return {false}; }
};

template <class T>
struct JsonResult {
  std::optional<T> value;
  std::string error;  // why there is no value
  bool null = false;  // the text was empty or JSON null (no value, but not malformed)

  explicit operator bool() const { return value.has_value(); }
  T& operator*() { return *value; }
  const T& operator*() const { return *value; }
  T* operator->() { return &*value; }
  const T* operator->() const { return &*value; }
};

namespace jsondetail {

// Where a value sits, for error messages; built only when an error is reported.
struct Path {
  const Path* parent = nullptr;
  std::string_view name;
  long index = -1;  // list position, or -1 for a member
};
std::string PathText(const Path* path);

struct Context {
  const ReadOptions& opt;
  std::vector<std::string> errors;
  // Reports a value of the wrong type; strict mode makes it an error.
  bool Wrong(const Path* path, const char* expected, const nlohmann::json& found);
  void Unknown(const Path* path, std::string_view member);
};

bool SameNameIgnoringCase(std::string_view a, std::string_view b);
// The member named NAME: an exact match, else the first that differs only in letter case.
const nlohmann::json* FindMember(const nlohmann::json& object, std::string_view name);
bool ParseInt(std::string_view text, long long& out);
bool ParseDouble(std::string_view text, double& out);
// The double whose shortest form is the float's shortest form (0.1f writes as 0.1).
double FloatForWriting(float value);
bool Parse(std::string_view text, nlohmann::json& out, std::string& error, bool& null);
std::string Dump(const nlohmann::ordered_json& j);

template <class T>
bool Read(const nlohmann::json& j, T& out, Context& ctx, const Path* path);

template <class T>
struct RecordReader {
  const nlohmann::json& object;
  Context& ctx;
  const Path* path;
  std::vector<std::string_view>* seen;  // strict mode: the field names, to find unknowns

  template <class F>
  void Field(std::string_view name, F& value) {
    if (seen) seen->push_back(name);
    const nlohmann::json* member = FindMember(object, name);
    if (!member) return;
    Path here{path, name};
    Read(*member, value, ctx, &here);
  }
  template <class M>
  void Op(std::string_view, M) {}
};

template <class T>
bool ReadInteger(const nlohmann::json& j, T& out, Context& ctx, const Path* path) {
  using Limits = std::numeric_limits<T>;
  auto fits = [](long double v) {
    return v >= static_cast<long double>(Limits::min()) &&
           v <= static_cast<long double>(Limits::max());
  };
  if (j.is_number_unsigned()) {
    const auto v = j.get<uint64_t>();
    if (v > static_cast<uint64_t>(Limits::max())) return ctx.Wrong(path, "an integer in range", j);
    out = static_cast<T>(v);
    return true;
  }
  if (j.is_number_integer()) {
    const auto v = j.get<int64_t>();
    if (!fits(static_cast<long double>(v))) return ctx.Wrong(path, "an integer in range", j);
    out = static_cast<T>(v);
    return true;
  }
  if (!ctx.opt.strict) {
    if (j.is_number_float()) {
      const double d = j.get<double>();
      if (std::isfinite(d) && d == std::trunc(d) && fits(d)) {
        out = static_cast<T>(d);
        return true;
      }
    } else if (j.is_string()) {
      long long v = 0;
      if (ParseInt(j.get_ref<const std::string&>(), v) && fits(static_cast<long double>(v))) {
        out = static_cast<T>(v);
        return true;
      }
    }
  }
  return ctx.Wrong(path, "an integer", j);
}

template <class T>
bool Read(const nlohmann::json& j, T& out, Context& ctx, const Path* path) {
  if constexpr (std::is_same_v<T, nlohmann::json>) {
    out = j;
    return true;
  } else if constexpr (IsOptional<T>::value) {
    if (j.is_null()) {
      out.reset();
      return true;
    }
    typename T::value_type inner = out ? *out : typename T::value_type{};
    if (!Read(j, inner, ctx, path)) return false;
    out = std::move(inner);
    return true;
  } else if constexpr (std::is_same_v<T, bool>) {
    if (j.is_boolean()) {
      out = j.get<bool>();
      return true;
    }
    if (!ctx.opt.strict && j.is_string()) {
      const auto& s = j.get_ref<const std::string&>();
      if (s == "true" || s == "false") {
        out = s == "true";
        return true;
      }
    }
    return ctx.Wrong(path, "true or false", j);
  } else if constexpr (std::is_enum_v<T>) {
    std::underlying_type_t<T> raw{};
    if (!ReadInteger(j, raw, ctx, path)) return false;
    out = static_cast<T>(raw);
    return true;
  } else if constexpr (std::is_integral_v<T>) {
    return ReadInteger(j, out, ctx, path);
  } else if constexpr (std::is_floating_point_v<T>) {
    if (j.is_number()) {
      out = static_cast<T>(j.get<double>());
      return true;
    }
    double d = 0;
    if (!ctx.opt.strict && j.is_string() && ParseDouble(j.get_ref<const std::string&>(), d)) {
      out = static_cast<T>(d);
      return true;
    }
    return ctx.Wrong(path, "a number", j);
  } else if constexpr (std::is_same_v<T, std::string>) {
    if (j.is_string()) {
      out = j.get<std::string>();
      return true;
    }
    if (!ctx.opt.strict && (j.is_number() || j.is_boolean())) {
      out = j.dump();
      return true;
    }
    return ctx.Wrong(path, "a text", j);
  } else if constexpr (IsVector<T>::value) {
    if (!j.is_array()) return ctx.Wrong(path, "a list", j);
    out.clear();
    out.resize(j.size());
    for (size_t i = 0; i < j.size(); ++i) {
      Path here{path, {}, static_cast<long>(i)};
      Read(j[i], out[i], ctx, &here);
    }
    return true;
  } else if constexpr (HasFields<T>) {
    if (!j.is_object()) return ctx.Wrong(path, "an object", j);
    std::vector<std::string_view> seen;
    RecordReader<T> reader{j, ctx, path, ctx.opt.strict ? &seen : nullptr};
    out.Fields(reader);
    if (ctx.opt.strict) {
      for (auto it = j.begin(); it != j.end(); ++it) {
        bool known = false;
        for (std::string_view field : seen) known = known || SameNameIgnoringCase(field, it.key());
        if (!known) ctx.Unknown(path, it.key());
      }
    }
    return true;
  } else {
    static_assert(sizeof(T) == 0, "this field type cannot be read from JSON");
  }
}

template <class J>
struct RecordWriter;

template <class T, class J>
void Write(const T& value, J& out) {
  if constexpr (std::is_same_v<T, nlohmann::json>) {
    out = J(value);
  } else if constexpr (IsOptional<T>::value) {
    if (value) {
      Write(*value, out);
    } else {
      out = nullptr;
    }
  } else if constexpr (std::is_same_v<T, bool> || std::is_same_v<T, std::string> ||
                       std::is_same_v<T, double>) {
    out = value;
  } else if constexpr (std::is_same_v<T, float>) {
    out = FloatForWriting(value);
  } else if constexpr (std::is_enum_v<T>) {
    out = static_cast<int64_t>(value);
  } else if constexpr (std::is_integral_v<T>) {
    out = value;
  } else if constexpr (IsVector<T>::value) {
    out = J::array();
    for (const auto& item : value) {
      J element;
      Write(item, element);
      out.push_back(std::move(element));
    }
  } else if constexpr (HasFields<T>) {
    out = J::object();
    RecordWriter<J> writer{out};
    // Field lists take their record by reference for reading; writing only looks.
    const_cast<T&>(value).Fields(writer);
  } else {
    static_assert(sizeof(T) == 0, "this field type cannot be written to JSON");
  }
}

template <class J>
struct RecordWriter {
  J& object;
  template <class F>
  void Field(std::string_view name, F& value) {
    Write(static_cast<const F&>(value), object[std::string(name)]);
  }
  template <class M>
  void Op(std::string_view, M) {}
};

std::string JoinErrors(const std::vector<std::string>& errors);

}  // namespace jsondetail

// Reads J into OUT. Lenient mode leaves fields of the wrong type as they were and returns
// true; strict mode returns false with ERROR naming each offending member or field.
template <class T>
bool ReadValue(const nlohmann::json& j, T& out, const ReadOptions& opt, std::string& error) {
  jsondetail::Context ctx{opt, {}};
  const bool matched = jsondetail::Read(j, out, ctx, nullptr);
  if (!ctx.errors.empty()) {
    error = jsondetail::JoinErrors(ctx.errors);
    return false;
  }
  (void)matched;
  return true;
}

// Writes VALUE into OUT (records as objects in declaration order with an ordered_json).
template <class T, class J>
void WriteValue(const T& value, J& out) {
  jsondetail::Write(value, out);
}

// Reads a value (usually a record, or a list with ListFromJson) from JSON text.
template <class T>
JsonResult<T> FromJson(std::string_view text, const ReadOptions& opt = {}) {
  JsonResult<T> result;
  nlohmann::json j;
  if (!jsondetail::Parse(text, j, result.error, result.null)) return result;
  jsondetail::Context ctx{opt, {}};
  T value{};
  const bool matched = jsondetail::Read(j, value, ctx, nullptr);
  if (!ctx.errors.empty()) {
    result.error = jsondetail::JoinErrors(ctx.errors);
    return result;
  }
  if (!matched) {
    // The top level itself has the wrong shape: nothing of it is usable, in either mode.
    jsondetail::Context strict{ReadOptions::Strict(), {}};
    jsondetail::Read(j, value, strict, nullptr);
    result.error = jsondetail::JoinErrors(strict.errors);
    return result;
  }
  result.value = std::move(value);
  return result;
}

// Reads a JSON array of records (or values), keeping the array's order.
template <class T>
JsonResult<std::vector<T>> ListFromJson(std::string_view text, const ReadOptions& opt = {}) {
  return FromJson<std::vector<T>>(text, opt);
}

// Compact JSON text for VALUE; records keep their declaration order.
template <class T>
std::string ToJson(const T& value) {
  nlohmann::ordered_json j;
  jsondetail::Write(value, j);
  return jsondetail::Dump(j);
}

}  // namespace kivo
