#pragma once
// Layout and prefab files: object trees with components and their settings, as JSON.
//
//   { "name": "Canvas", "tag": "", "layer": 5, "active": true,
//     "position": [0, 0], "rotation": 0, "scale": [1, 1],
//     "components": [ { "type": "Label", "text": "Hello", "color": "#FFFFFF" } ],
//     "children": [ ... ],
//     "prefab": "RoomCard",             // an instance of assets/prefabs/RoomCard.json
//     "set": { "Header/Title": [ { "type": "Label", "fontSize": 30 } ],   // nested children
//              "Badge": { "active": false } } }
//
// An instance's own components set the template root's components of the same type (or are
// added); its children are added after the template's; "set" changes settings of the
// template's nested children by path, and a path the template lacks refuses the file.
// Enum settings are written by name ("alignment": "MiddleRight").
//
// A scene file is { "roots": [ objects ] }; a prefab file is one object. Component settings
// are bound to the fields the component declares; references are paths resolved after the
// whole tree is built ("@Canvas/Header/CoinsText", "@Canvas/Header/CoinsText#Label",
// "@./Title" from the component's own object, "@prefab:RoomCard" for a template). Control
// events are lists of { "target": "@path#Type", "op": "Name", "arg": constant }.
//
// Any error (unknown component type, unknown field, wrong value type, unresolved reference)
// refuses the whole file; the message names the file, the object path and the field.
#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <type_traits>
#include <vector>

#include "engine/runtime/enum_names.h"
#include "engine/runtime/event.h"
#include "engine/runtime/fields.h"
#include "engine/runtime/json_names.h"
#include "engine/runtime/math.h"
#include "engine/runtime/object.h"

namespace kivo {

class World;
class LayoutBuild;

// A template named in a layout ("@prefab:RoomCard").
struct PrefabRef {
  std::string name;
  bool Empty() const { return name.empty(); }
};

// A value type that reads itself from layouts (sprites, fonts, sounds, localized strings):
//   static bool FromLayout(const nlohmann::json&, T&, LayoutBuild&, std::string& error);
template <class T>
concept ReadsFromLayout = requires(const nlohmann::json& j, T& t, LayoutBuild& b, std::string& e) {
  { T::FromLayout(j, t, b, e) } -> std::same_as<bool>;
};

// One file being turned into objects: collects errors and deferred reference bindings.
class LayoutBuild {
 public:
  LayoutBuild(World& world, std::string file) : world_(world), file_(std::move(file)) {}
  World& world() const { return world_; }
  const std::string& file() const { return file_; }
  void Error(const Object* object, std::string_view field, std::string_view message);
  bool HasErrors() const { return !errors_.empty(); }
  std::string ErrorText() const;
  void Defer(std::function<void()> fn) { deferred_.push_back(std::move(fn)); }
  void RunDeferred();

  // Resolves a reference path against the tree being built, then the world.
  Object* ResolveObject(std::string_view path, Object& from) const;
  Component* ResolveComponent(std::string_view path, Object& from, std::string& typeName) const;
  std::vector<Object*> roots;
  // Set when the document stays for the run (a cached file; this is its name there): objects
  // remember their entry in it, so that they can be copied later.
  const std::string* sourceFile = nullptr;
  // Where assets are, for value types that check files exist.
  const std::string& assetsDir() const;

 private:
  World& world_;
  std::string file_;
  std::vector<std::string> errors_;
  std::vector<std::function<void()>> deferred_;
};

// Reads one component's settings through its field list.
// "expected one of A, B, found X" for an enum setting that names no choice. Written out of
// line: GCC 12 at -O3 reports false overflows in the inlined concatenations.
std::string EnumMismatchText(std::string_view choices, const nlohmann::json& found);

class LayoutReader {
 public:
  LayoutReader(const nlohmann::json& settings, LayoutBuild& build, Object& object)
      : settings_(settings), build_(build), object_(object) {}

  template <class T>
  void Field(std::string_view name, T& value);
  template <class M>
  void Op(std::string_view, M) {}
  // Reports settings that name no field.
  void Finish();

  LayoutBuild& build() { return build_; }
  Object& object() { return object_; }

 private:
  template <class T>
  bool Read(const nlohmann::json& j, T& value, std::string_view field);
  template <class T>
  void ReadRef(const nlohmann::json& j, Ref<T>& value, std::string_view field);
  template <class... A>
  void ReadEvent(const nlohmann::json& j, Event<A...>& value, std::string_view field);
  void ReadBindings(const nlohmann::json& j, std::vector<EventBinding>& out, int arity,
                    std::string_view field);

  const nlohmann::json& settings_;
  LayoutBuild& build_;
  Object& object_;
  std::vector<std::string> seen_;
};

// Parsed layout files, kept for the run; builds object trees from them.
class LayoutCache {
 public:
  struct Tree {
    std::vector<std::unique_ptr<Object>> roots;
  };
  explicit LayoutCache(World& world) : world_(world) {}
  ~LayoutCache();
  LayoutCache(const LayoutCache&) = delete;
  LayoutCache& operator=(const LayoutCache&) = delete;

  // assets/scenes/<name>.json as a detached tree, or nothing with the error.
  std::optional<Tree> BuildScene(const std::string& name, std::string& error);
  // A scene or prefab from text (tests); a text with "roots" is a scene, else one object.
  std::optional<Tree> BuildFromText(std::string_view text, const std::string& label,
                                    std::string& error);
  // Puts a built tree into the world (under parent, or as scene roots) and activates it.
  std::vector<Object*> Attach(Tree tree, Object* parent);
  // Builds assets/prefabs/<name>.json under parent (null: a scene root) and activates it;
  // null with a logged error when the prefab does not load.
  Object* Instantiate(const PrefabRef& prefab, Object* parent);
  Object* Instantiate(const std::string& prefabName, Object* parent);
  // A copy of a live object built from a layout file: its entry (with its template and
  // overrides) is built again under parent (null: a scene root), and the copy takes the
  // original's name plus "(Clone)", tag, layer, active flag and local transform. Component
  // settings are the layout's, not changes made since. Null with a logged error for an object
  // made in code or from text.
  Object* Copy(const Object& original, Object* parent);
  // Called before a scene builds with the pictures its objects name (their own settings and
  // those of the templates they are instances of; not templates named for later): the
  // picture side decodes them side by side, so that the build finds them ready instead of
  // decoding them one after another. Unset, a scene decodes its pictures as it builds.
  using PicturePrefetch =
      std::function<void(const std::string& assetsDir, const std::vector<std::string>& paths)>;
  static void SetPicturePrefetch(PicturePrefetch prefetch);
  // A screen that knows which scene comes next (the start-up screen) has that scene's
  // pictures decoded in the background while it waits, so the screen change finds them
  // ready. BuildScene waits for what is still on its way, and so does a second preload.
  // Nothing without a picture prefetch.
  void PreloadScene(const std::string& name);
  // Parses a file once; null with the error when it is missing or not JSON.
  const nlohmann::json* File(const std::string& relativePath, std::string& error);
  // Checks that a prefab file exists and parses.
  bool PrefabExists(const std::string& name, std::string& error);
  // Settings of a layout that repeat their default ("file: object \"A/B\": Label.fontSize
  // is the default"); a template instance's own settings are measured against the template
  // and are not checked.
  std::vector<std::string> SettingsAtDefault(const nlohmann::json& doc, const std::string& file);

 private:
  std::optional<Tree> Build(const nlohmann::json& doc, const std::string& file, std::string& error);
  void CollectPictures(const nlohmann::json& j, std::vector<std::string>& out, int depth);
  std::unique_ptr<Object> BuildObject(const nlohmann::json& j, LayoutBuild& build, Object* parent,
                                      int depth);
  // An entry's object settings, components and children, onto a new or template object.
  void ApplyEntry(const nlohmann::json& j, Object& target, LayoutBuild& build, bool instance,
                  int depth);
  std::vector<std::string> ScenePictures(const nlohmann::json& doc);
  void WaitForPreload();
  World& world_;
  std::map<std::string, std::unique_ptr<nlohmann::json>, std::less<>> files_;
  std::thread preload_;
  std::string preloadedScene_;
};

template <class T>
struct IsRef : std::false_type {};
template <class T>
struct IsRef<Ref<T>> : std::true_type {};

bool ReadVec2(const nlohmann::json& j, Vec2& out);
bool ReadColor(const nlohmann::json& j, Color& out);
bool ReadPrefabRef(const nlohmann::json& j, PrefabRef& out, LayoutBuild& build, std::string& err);

template <class T>
void LayoutReader::Field(std::string_view name, T& value) {
  seen_.emplace_back(name);
  auto it = settings_.find(name);
  if (it == settings_.end()) return;
  Read(*it, value, name);
}

template <class T>
bool LayoutReader::Read(const nlohmann::json& j, T& value, std::string_view field) {
  auto wrong = [&](const char* expected) {
    build_.Error(&object_, field,
                 std::string("expected ") + expected + ", found " + JsonTypeName(j));
    return false;
  };
  if constexpr (ReadsFromLayout<T>) {
    std::string err;
    if (!T::FromLayout(j, value, build_, err)) {
      build_.Error(&object_, field, err);
      return false;
    }
    return true;
  } else if constexpr (IsRef<T>::value) {
    ReadRef(j, value, field);
    return true;
  } else if constexpr (IsEvent<T>::value) {
    ReadEvent(j, value, field);
    return true;
  } else if constexpr (std::is_same_v<T, Vec2>) {
    return ReadVec2(j, value) || wrong("[x, y]");
  } else if constexpr (std::is_same_v<T, Color>) {
    return ReadColor(j, value) || wrong("a colour \"#RRGGBB[AA]\" or [r, g, b, a]");
  } else if constexpr (std::is_same_v<T, PrefabRef>) {
    std::string err;
    if (!ReadPrefabRef(j, value, build_, err)) {
      build_.Error(&object_, field, err);
      return false;
    }
    return true;
  } else if constexpr (std::is_same_v<T, bool>) {
    if (!j.is_boolean()) return wrong("true or false");
    value = j.get<bool>();
    return true;
  } else if constexpr (std::is_enum_v<T>) {
    static_assert(NamedEnum<T>, "an enum set from layouts needs a KIVO_ENUM_NAMES table");
    std::optional<T> named;
    if (j.is_string()) named = EnumFromName<T>(j.get_ref<const std::string&>());
    if (!named) {
      build_.Error(&object_, field, EnumMismatchText(EnumChoices<T>(), j));
      return false;
    }
    value = *named;
    return true;
  } else if constexpr (std::is_integral_v<T>) {
    if (!j.is_number_integer()) return wrong("an integer");
    value = static_cast<T>(j.get<long long>());
    return true;
  } else if constexpr (std::is_floating_point_v<T>) {
    if (!j.is_number()) return wrong("a number");
    value = static_cast<T>(j.get<double>());
    return true;
  } else if constexpr (std::is_same_v<T, std::string>) {
    if (!j.is_string()) return wrong("a text");
    value = j.get<std::string>();
    return true;
  } else if constexpr (IsOptional<T>::value) {
    if (j.is_null()) {
      value.reset();
      return true;
    }
    typename T::value_type inner{};
    if (!Read(j, inner, field)) return false;
    value = std::move(inner);
    return true;
  } else if constexpr (IsSharedPtr<T>::value) {
    // Shared records: screens keep them while the list they came from is replaced.
    auto inner = std::make_shared<typename T::element_type>();
    if (!Read(j, *inner, field)) return false;
    value = std::move(inner);
    return true;
  } else if constexpr (IsVector<T>::value) {
    if (!j.is_array()) return wrong("a list");
    value.clear();
    value.resize(j.size());
    bool ok = true;
    for (size_t i = 0; i < j.size(); ++i) ok = Read(j[i], value[i], field) && ok;
    return ok;
  } else if constexpr (HasFields<T>) {
    if (!j.is_object()) return wrong("an object");
    LayoutReader nested(j, build_, object_);
    value.Fields(nested);
    nested.Finish();
    return true;
  } else {
    static_assert(sizeof(T) == 0, "this field type cannot be read from layouts");
  }
}

template <class T>
void LayoutReader::ReadRef(const nlohmann::json& j, Ref<T>& value, std::string_view field) {
  if (j.is_null()) return;
  if (!j.is_string() || j.get_ref<const std::string&>().rfind("@", 0) != 0) {
    build_.Error(&object_, field, "expected a reference \"@path\"");
    return;
  }
  std::string path = j.get<std::string>().substr(1);
  value.SetPath(j.get<std::string>());
  Object* from = &object_;
  LayoutBuild* build = &build_;
  std::string fieldName(field);
  build_.Defer([build, from, path, fieldName, &value] {
    if constexpr (std::is_same_v<T, Object>) {
      Object* o = build->ResolveObject(path, *from);
      if (!o) return build->Error(from, fieldName, "no object at \"@" + path + "\"");
      value.Reset(o);
    } else {
      std::string typeName;
      Component* c = build->ResolveComponent(path, *from, typeName);
      T* t = nullptr;
      if (c) {
        t = dynamic_cast<T*>(c);
      } else if (typeName.empty()) {
        if (Object* o = build->ResolveObject(path, *from)) t = o->GetComponent<T>();
      }
      if (!t) return build->Error(from, fieldName, "no matching component at \"@" + path + "\"");
      value.Reset(t);
    }
  });
}

template <class... A>
void LayoutReader::ReadEvent(const nlohmann::json& j, Event<A...>& value, std::string_view field) {
  ReadBindings(j, value.bindings(), static_cast<int>(sizeof...(A)), field);
}

}  // namespace kivo
