/*
 * Turns JSON scenes and templates into object trees and hands accepted trees to the world. File
 * parses and caches a document, BuildObject and ApplyEntry create the objects and read component
 * settings, and references wait in a deferred list until the whole tree exists. Build then runs
 * that list, lets components check themselves, and refuses the tree if an error was recorded.
 * Attach comes last: it registers components, links the roots and activates them. Picture
 * prefetching runs beside this and can use a background thread, which must be joined before
 * another starts or the cache goes away.
 */
#include "engine/runtime/layout.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/runtime/json_names.h"
#include "engine/runtime/layers.h"
#include "engine/runtime/log.h"
#include "engine/runtime/registry.h"
#include "engine/runtime/world.h"

namespace kivo {

std::string EnumMismatchText(std::string_view choices, const nlohmann::json& found) {
  std::string out = "expected one of ";
  out.append(choices);
  out.append(", found ");
  if (found.is_string()) {
    out.push_back('"');
    out.append(found.get_ref<const std::string&>());
    out.push_back('"');
  } else {
    out.append(JsonTypeName(found));
  }
  return out;
}

// Signed and unsigned integers share one name because the parser's choice between them depends on
// the value, not on anything the layout's writer chose. The returned pointers are string literals,
// so callers need not copy or free them.
const char* JsonTypeName(const nlohmann::json& j) {
  switch (j.type()) {
    case nlohmann::json::value_t::null:
      return "null";
    case nlohmann::json::value_t::boolean:
      return "a flag";
    case nlohmann::json::value_t::number_integer:
    case nlohmann::json::value_t::number_unsigned:
      return "an integer";
    case nlohmann::json::value_t::number_float:
      return "a number";
    case nlohmann::json::value_t::string:
      return "a text";
    case nlohmann::json::value_t::array:
      return "a list";
    case nlohmann::json::value_t::object:
      return "an object";
    default:
      return "another value";
  }
}

bool ReadVec2(const nlohmann::json& j, Vec2& out) {
  if (j.is_array() && j.size() == 2 && j[0].is_number() && j[1].is_number()) {
    out = {j[0].get<float>(), j[1].get<float>()};
    return true;
  }
  // The size test makes an object with a third member fail instead of having that member ignored.
  // On failure the output keeps its old value.
  if (j.is_object() && j.size() == 2 && j.contains("x") && j.contains("y") && j["x"].is_number() &&
      j["y"].is_number()) {
    out = {j["x"].get<float>(), j["y"].get<float>()};
    return true;
  }
  return false;
}

bool ReadColor(const nlohmann::json& j, Color& out) {
  if (j.is_string()) return Color::Parse(j.get_ref<const std::string&>(), out);
  if (j.is_array() && (j.size() == 3 || j.size() == 4)) {
    // Alpha starts at 1, so [1, 0, 0] becomes (1, 0, 0, 1). The numbers are gathered here first,
    // so a wrong element leaves the output untouched.
    float v[4] = {1, 1, 1, 1};
    for (size_t i = 0; i < j.size(); ++i) {
      if (!j[i].is_number()) return false;
      v[i] = j[i].get<float>();
    }
    out = {v[0], v[1], v[2], v[3]};
    return true;
  }
  return false;
}

bool ReadPrefabRef(const nlohmann::json& j, PrefabRef& out, LayoutBuild& build, std::string& err) {
  // Null is accepted and leaves the reference as it was.
  if (j.is_null()) return true;
  static constexpr std::string_view kPrefix = "@prefab:";
  // A search limited to position 0 works as a "starts with" test.
  if (!j.is_string() || j.get_ref<const std::string&>().rfind(kPrefix, 0) != 0) {
    err = "expected a template \"@prefab:Name\"";
    return false;
  }
  out.name = j.get<std::string>().substr(kPrefix.size());
  // Parses the template file now, so a missing or invalid one is reported while the layout loads.
  // The template's contents are not built here; mistakes inside it show up when it is
  // instantiated.
  return build.world().layouts().PrefabExists(out.name, err);
}

// ---- LayoutBuild ----

void LayoutBuild::Error(const Object* object, std::string_view field, std::string_view message) {
  // Grows from the file to the object to the field, leaving out a null object or an empty field.
  // Errors are collected rather than ending the build, so one load can report several.
  std::string e = file_;
  if (object) e += ": object \"" + object->Path() + "\"";
  if (!field.empty()) e += ": field \"" + std::string(field) + "\"";
  e += ": ";
  e += message;
  errors_.push_back(std::move(e));
}

std::string LayoutBuild::ErrorText() const {
  std::string out;
  for (auto& e : errors_) {
    if (!out.empty()) out += "\n";
    out += e;
  }
  return out;
}

void LayoutBuild::RunDeferred() {
  // The list is moved out first, so a callback that defers more work does not change the vector
  // being walked. Such new work waits for another call.
  auto list = std::move(deferred_);
  deferred_.clear();
  for (auto& fn : list) fn();
}

const std::string& LayoutBuild::assetsDir() const {
  return world_.assetsDir();
}

Object* LayoutBuild::ResolveObject(std::string_view path, Object& from) const {
  // Paths with a leading "." or ".." start at the given object. "./Icon" is looked up as "Icon"
  // and "." as an empty path, while ".." forms go to Find whole.
  if (path.rfind("./", 0) == 0 || path == ".")
    return from.Find(path.substr(path.size() > 1 ? 2 : 1));
  if (path.rfind("../", 0) == 0 || path == "..") return from.Find(path);
  size_t slash = path.find('/');
  std::string_view head = path.substr(0, slash);
  std::string_view rest =
      slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
  // The tree under construction is searched before the world, which does not hold it yet. For
  // "Menu/Play" the head is "Menu" and the rest "Play"; a root with the right name but no such
  // child does not end the search. The roots are filled in after building, so this lookup belongs
  // in deferred work.
  for (Object* r : roots)
    if (r->name() == head) {
      Object* o = rest.empty() ? r : r->Find(rest);
      if (o) return o;
    }
  return world_.Find(path);
}

Component* LayoutBuild::ResolveComponent(std::string_view path, Object& from,
                                         std::string& typeName) const {
  size_t hash = path.find('#');
  // "Menu/Play#Button" splits into an object path and the type name "Button". Without a "#" the
  // result is null and typeName is left alone, which lets ReadBindings try the same text as an
  // object.
  if (hash == std::string_view::npos) return nullptr;
  typeName = std::string(path.substr(hash + 1));
  Object* o = ResolveObject(path.substr(0, hash), from);
  if (!o) return nullptr;
  return o->GetComponentByName(typeName);
}

// ---- Events ----

void LayoutReader::ReadBindings(const nlohmann::json& j, std::vector<EventBinding>& out, int arity,
                                std::string_view field) {
  if (!j.is_array()) {
    build_.Error(&object_, field, "expected a list of { \"target\", \"op\", \"arg\" }");
    return;
  }
  out.clear();
  // Sized once up front because the deferred callbacks below keep pointers to these slots.
  // Resizing the vector before they run would leave those pointers dangling.
  out.resize(j.size());
  for (size_t i = 0; i < j.size(); ++i) {
    const auto& b = j[i];
    if (!b.is_object() || !b.contains("target") || !b["target"].is_string() || !b.contains("op") ||
        !b["op"].is_string()) {
      build_.Error(&object_, field, "each binding needs \"target\" and \"op\" texts");
      continue;
    }
    for (auto& [k, v] : b.items())
      if (k != "target" && k != "op" && k != "arg")
        build_.Error(&object_, field, "unknown binding member \"" + k + "\"");
    std::string target = b["target"].get<std::string>();
    std::string opName = b["op"].get<std::string>();
    if (target.rfind("@", 0) != 0) {
      build_.Error(&object_, field, "a binding target is a reference \"@path#Type\"");
      continue;
    }
    // Constant arguments; references among them are resolved with the rest.
    OpValue arg;
    // A text starting with "@" is a reference and cannot be resolved yet, so its path is kept
    // without the "@". Other constants are stored at once, and null counts as no argument.
    bool argIsRef = false;
    std::string argRef;
    if (b.contains("arg")) {
      const auto& a = b["arg"];
      if (a.is_boolean())
        arg.value = a.get<bool>();
      else if (a.is_number())
        arg.value = a.get<double>();
      else if (a.is_string() && a.get_ref<const std::string&>().rfind("@", 0) == 0) {
        argIsRef = true;
        argRef = a.get<std::string>().substr(1);
      } else if (a.is_string())
        arg.value = a.get<std::string>();
      else if (!a.is_null())
        build_.Error(&object_, field, "an argument is a text, number, bool or reference");
    }
    EventBinding* slot = &out[i];
    Object* from = &object_;
    LayoutBuild* build = &build_;
    std::string fieldName(field);
    // Captures texts by value, since the locals are gone when this runs. The slot, object and
    // build are captured as pointers and must live until RunDeferred.
    build_.Defer([=] {
      std::string typeName;
      std::string path = target.substr(1);
      Component* c = build->ResolveComponent(path, *from, typeName);
      if (!c) {
        build->Error(from, fieldName,
                     "binding target \"" + target + "\" does not resolve (give \"@path#Type\")");
        return;
      }
      // Operations are looked up by the type name of the component that was found, not by the text
      // after "#".
      const ComponentType* type = ComponentRegistry::Get().Find(c->TypeName());
      const OpInfo* op = type ? type->ops.Find(opName) : nullptr;
      if (!op) {
        build->Error(from, fieldName,
                     "\"" + std::string(c->TypeName()) + "\" has no operation \"" + opName + "\"");
        return;
      }
      // A copy, because the captured argument is const inside the lambda.
      OpValue value = arg;
      if (argIsRef) {
        std::string argType;
        // Tried as a component first; a path without "#" fails that and falls through to the
        // object lookup. The original text is stored with the reference in both cases.
        if (Component* ac = build->ResolveComponent(argRef, *from, argType)) {
          Ref<Component> r(ac);
          r.SetPath("@" + argRef);
          value.value = std::move(r);
        } else if (Object* ao = build->ResolveObject(argRef, *from)) {
          Ref<Object> r(ao);
          r.SetPath("@" + argRef);
          value.value = std::move(r);
        } else {
          build->Error(from, fieldName, "argument \"@" + argRef + "\" does not resolve");
          return;
        }
      }
      // An operation that takes a value needs a source for it. An event of arity 1 can pass its
      // own, but with arity 0 and no constant there would be nothing to pass.
      if (value.Empty() && op->arg != OpArgKind::None && arity == 0) {
        build->Error(from, fieldName, "operation \"" + opName + "\" needs an argument");
        return;
      }
      // Filled in only after the checks above pass, so a refused binding leaves its slot at the
      // defaults instead of half set.
      slot->target.Reset(c);
      slot->target.SetPath(target);
      slot->op = op;
      slot->arg = std::move(value);
    });
  }
}

// Reports settings that are not in seen_, which turns a misspelled key into an error. Call it
// after the type's read function; before that, valid keys would be reported too. "type" is exempt
// because ApplyEntry consumes it.
void LayoutReader::Finish() {
  if (!settings_.is_object()) return;
  for (auto& [key, value] : settings_.items()) {
    if (key == "type") continue;
    bool known = false;
    for (auto& s : seen_)
      if (s == key) {
        known = true;
        break;
      }
    if (!known) build_.Error(&object_, key, "no such field");
  }
}

// ---- Cache and building ----

const nlohmann::json* LayoutCache::File(const std::string& relativePath, std::string& error) {
  // Only successful parses are cached, so a file that was missing or invalid is read again on the
  // next request.
  if (auto it = files_.find(relativePath); it != files_.end()) return it->second.get();
  std::ifstream in(world_.assetsDir() + "/" + relativePath);
  if (!in) {
    error = relativePath + ": file not found";
    return nullptr;
  }
  std::stringstream ss;
  ss << in.rdbuf();
  auto doc = nlohmann::json::parse(ss.str(), nullptr, false);
  if (doc.is_discarded()) {
    error = relativePath + ": not valid JSON";
    return nullptr;
  }
  // Held through a pointer so the document keeps its address as the cache grows. Objects store
  // pointers into it for Copy, and Build compares addresses to recognise a cached document.
  auto owned = std::make_unique<nlohmann::json>(std::move(doc));
  auto* raw = owned.get();
  files_[relativePath] = std::move(owned);
  return raw;
}

bool LayoutCache::PrefabExists(const std::string& name, std::string& error) {
  // Checked before the name becomes part of a path: empty names, names containing ".." and names
  // starting with "/" are refused.
  if (name.empty() || name.find("..") != std::string::npos || name.find('/') == 0) {
    error = "bad template name \"" + name + "\"";
    return false;
  }
  return File("prefabs/" + name + ".json", error) != nullptr;
}

// Writes just the settings present in the entry, so a target that came from a template keeps its
// other values. Bad settings are reported and skipped, and the rest are still applied so that
// later mistakes are found in the same pass.
void LayoutCache::ApplyEntry(const nlohmann::json& j, Object& target, LayoutBuild& build,
                             bool instance, int depth) {
  Object* raw = &target;
  static const char* kKnown[] = {"name",     "tag",      "layer", "active",
                                 "position", "rotation", "scale", "components",
                                 "children", "prefab",   "set"};
  for (auto& [key, value] : j.items()) {
    bool known = false;
    for (auto* k : kKnown) known = known || key == k;
    if (!known) build.Error(raw, key, "no such object setting");
  }
  // Returns null both for an absent key and for one of the wrong kind; the second case also
  // records an error. Callers can therefore simply skip null.
  auto get = [&](const char* key, auto check, const char* expected) -> const nlohmann::json* {
    auto it = j.find(key);
    if (it == j.end()) return nullptr;
    if (!check(*it)) {
      build.Error(raw, key, std::string("expected ") + expected);
      return nullptr;
    }
    return &*it;
  };
  auto isString = [](const nlohmann::json& v) { return v.is_string(); };
  auto isBool = [](const nlohmann::json& v) { return v.is_boolean(); };
  auto isNum = [](const nlohmann::json& v) { return v.is_number(); };
  auto isVec = [](const nlohmann::json& v) {
    Vec2 t;
    return ReadVec2(v, t);
  };
  if (auto* v = get("name", isString, "a text")) raw->name_ = v->get<std::string>();
  if (auto* v = get("tag", isString, "a text")) raw->tag_ = v->get<std::string>();
  auto isLayer = [](const nlohmann::json& v) {
    return v.is_number_integer() || (v.is_string() && Layers::IndexOf(v.get<std::string>()) >= 0);
  };
  if (auto* v = get("layer", isLayer, "a layer index or name")) {
    raw->layer_ = v->is_string() ? Layers::IndexOf(v->get<std::string>()) : v->get<int>();
  }
  if (auto* v = get("active", isBool, "true or false")) raw->activeSelf_ = v->get<bool>();
  if (auto* v = get("position", isVec, "[x, y]")) ReadVec2(*v, raw->localPosition_);
  if (auto* v = get("rotation", isNum, "a number")) raw->localRotation_ = v->get<float>();
  if (auto* v = get("scale", isVec, "[x, y]")) ReadVec2(*v, raw->localScale_);

  if (auto it = j.find("components"); it != j.end()) {
    if (!it->is_array())
      build.Error(raw, "components", "expected a list");
    else
      for (auto& cj : *it) {
        if (!cj.is_object() || !cj.contains("type") || !cj["type"].is_string()) {
          build.Error(raw, "components", "each component needs a \"type\" text");
          continue;
        }
        std::string typeName = cj["type"].get<std::string>();
        const ComponentType* type = ComponentRegistry::Get().Find(typeName);
        if (!type) {
          build.Error(raw, "type", "unknown component type \"" + typeName + "\"");
          continue;
        }
        // A template's component is set again by an instance entry of the same type.
        Component* c = raw->GetComponentByName(type->name);
        // A plain object gets a new component for each entry, so it can carry two of one type. An
        // instance entry reuses the first component of that type and reads the new settings over
        // it, or adds one if the template has none.
        if (!c || !instance) {
          auto owned = type->create();
          c = owned.get();
          // Owner, type name and flags are set before the settings are read, so the component
          // already knows its object at that point.
          c->object_ = raw;
          c->typeName_ = type->name;
          c->callbackFlags_ = type->flags;
          raw->components_.push_back(std::move(owned));
        }
        if (type->read) {
          LayoutReader reader(cj, build, *raw);
          type->read(*c, reader);
          reader.Finish();
        } else if (cj.size() > 1) {
          build.Error(raw, "type", "\"" + typeName + "\" has no settings");
        }
      }
  }
  if (auto it = j.find("children"); it != j.end()) {
    if (!it->is_array())
      build.Error(raw, "children", "expected a list");
    else
      for (auto& cj : *it) {
        // Children are appended, so an instance's own children follow those of its template. Depth
        // is passed on unchanged because it counts nested templates, not levels of children. A
        // null child has already recorded its error.
        auto child = BuildObject(cj, build, raw, depth);
        if (child) raw->children_.push_back(std::move(child));
      }
  }
}

std::unique_ptr<Object> LayoutCache::BuildObject(const nlohmann::json& j, LayoutBuild& build,
                                                 Object* parent, int depth) {
  // A template that contains itself would recurse without end, since its file keeps being found.
  // Each template step adds one to depth, so the build stops with an error past 64.
  if (depth > 64) {
    build.Error(parent, "", "templates nest too deep (a template that contains itself?)");
    return nullptr;
  }
  if (!j.is_object()) {
    build.Error(parent, "", "an object must be a JSON object");
    return nullptr;
  }
  std::unique_ptr<Object> obj;
  // An instance of a template: build the template, then apply this entry's overrides.
  if (auto p = j.find("prefab"); p != j.end()) {
    std::string err;
    const nlohmann::json* doc =
        p->is_string() ? File("prefabs/" + p->get<std::string>() + ".json", err) : nullptr;
    if (!doc) {
      build.Error(parent, "prefab", p->is_string() ? err : "expected a template name");
      return nullptr;
    }
    // The template's root becomes this very object, and ApplyEntry later writes the instance's
    // settings over it. The instance does not add a level to the tree.
    obj = BuildObject(*doc, build, parent, depth + 1);
    if (!obj) return nullptr;
  } else {
    // A name that is not a text is reported with the other settings below, not thrown.
    auto name = j.find("name");
    obj = std::make_unique<Object>(
        world_, name != j.end() && name->is_string() ? name->get<std::string>() : "Object");
  }
  Object* raw = obj.get();
  // For an instance this runs first for the template's document and then for the instance entry.
  // The later entry wins, so Copy repeats the overrides as well as the template.
  if (build.sourceFile) {
    raw->layoutSource_ = &j;
    raw->layoutFile_ = build.sourceFile;
  }
  if (parent) {
    // Linked for paths during the build; Attach makes it live.
    raw->parent_ = parent;
  }
  const bool instance = j.contains("prefab");
  ApplyEntry(j, *raw, build, instance, depth);
  // Handled after ApplyEntry, so the template's children already exist and can be found by path.
  if (auto it = j.find("set"); it != j.end()) {
    // Settings of the template's nested children, addressed by their path in the template.
    if (!instance)
      build.Error(raw, "set", "only a template instance sets nested children");
    else if (!it->is_object())
      build.Error(raw, "set", "expected { \"Child/Path\": settings }");
    else
      for (auto& [path, entry] : it->items()) {
        Object* child = path.empty() ? nullptr : raw->Find(path);
        if (!child) {
          build.Error(raw, "set",
                      "the template \"" + j["prefab"].get<std::string>() + "\" has no child \"" +
                          path + "\"");
          continue;
        }
        // A bare list is short for an object with just "components". Both forms pass true for
        // instance, so existing components are adjusted rather than duplicated.
        if (entry.is_array())
          ApplyEntry({{"components", entry}}, *child, build, true, depth);
        else if (!entry.is_object() || entry.contains("name") || entry.contains("prefab") ||
                 entry.contains("set"))
          build.Error(child, "set", "expected a list of components or object settings");
        else
          ApplyEntry(entry, *child, build, true, depth);
      }
  }
  return obj;
}

std::optional<LayoutCache::Tree> LayoutCache::Build(const nlohmann::json& doc,
                                                    const std::string& file, std::string& error) {
  LayoutBuild build(world_, file);
  // Files stay in the cache for the run; texts given by tests do not.
  auto cached = files_.find(file);
  // The address is compared as well as the name, so a text labelled like a cached file is not
  // mistaken for it. sourceFile points at the cache's own key because objects keep it after the
  // caller's string is gone.
  if (cached != files_.end() && cached->second.get() == &doc) build.sourceFile = &cached->first;
  Tree tree;
  // A document with "roots" is a scene and may have several roots; without it, the document itself
  // is the single root object.
  if (doc.is_object() && doc.contains("roots")) {
    if (!doc["roots"].is_array()) {
      error = file + ": \"roots\" must be a list";
      return std::nullopt;
    }
    for (auto& [key, v] : doc.items())
      if (key != "roots") build.Error(nullptr, key, "no such scene setting");
    for (auto& rj : doc["roots"])
      if (auto root = BuildObject(rj, build, nullptr, 0)) tree.roots.push_back(std::move(root));
  } else if (auto root = BuildObject(doc, build, nullptr, 0)) {
    tree.roots.push_back(std::move(root));
  }
  // Must come before RunDeferred, because ResolveObject searches these roots for paths into the
  // new tree.
  for (auto& r : tree.roots) build.roots.push_back(r.get());
  build.RunDeferred();
  // Skipped after an error, since a component's check may rely on references that failed to bind.
  if (!build.HasErrors()) {
    // Components check their own settings once every reference is bound.
    std::function<void(Object&)> check = [&](Object& o) {
      for (auto& c : o.components_)
        if (std::string e = c->DidLoadLayout(); !e.empty()) build.Error(&o, c->TypeName(), e);
      for (auto& k : o.children_) check(*k);
    };
    for (auto& r : tree.roots) check(*r);
  }
  if (build.HasErrors()) {
    error = build.ErrorText();
    // Nothing of a refused tree ran, so it goes without callbacks.
    return std::nullopt;
  }
  return tree;
}

// Finds settings that could be left out because they repeat the default. Each component setting is
// read alone into a new component, and the dump of that is compared with the dump of an untouched
// one. The layout itself is not built, and errors recorded along the way are not returned.
std::vector<std::string> LayoutCache::SettingsAtDefault(const nlohmann::json& doc,
                                                        const std::string& file) {
  std::vector<std::string> out;
  LayoutBuild build(world_, file);
  const Object fresh(world_, "Object");
  std::function<void(const nlohmann::json&, const std::string&)> walk =
      [&](const nlohmann::json& j, const std::string& path) {
        if (!j.is_object()) return;
        std::string here = path.empty() ? j.value("name", std::string("Object"))
                                        : path + "/" + j.value("name", std::string("Object"));
        auto report = [&](const std::string& what) {
          out.push_back(file + ": object \"" + here + "\": " + what + " is the default");
        };
        // Instances are skipped because there a default value may override a different one from
        // the template. Their children are still walked.
        if (!j.contains("prefab")) {
          if (j.contains("tag") && j["tag"] == fresh.tag()) report("tag");
          if (j.contains("layer") && j["layer"] == fresh.layer()) report("layer");
          if (j.contains("active") && j["active"] == true) report("active");
          if (j.contains("rotation") && j["rotation"] == 0) report("rotation");
          Vec2 v;
          if (j.contains("position") && ReadVec2(j["position"], v) && v == Vec2{})
            report("position");
          if (j.contains("scale") && ReadVec2(j["scale"], v) && v == Vec2{1, 1}) report("scale");
          for (auto& cj : j.value("components", nlohmann::json::array())) {
            if (!cj.is_object() || !cj.contains("type") || !cj["type"].is_string()) continue;
            const ComponentType* type =
                ComponentRegistry::Get().Find(cj["type"].get<std::string>());
            if (!type || !type->read || !type->dump) continue;
            Object scratch(world_, "Object");
            auto base = type->create();
            base->object_ = &scratch;
            // Comparing dumps instead of the layout's own text means two spellings of one value
            // count as equal once read.
            nlohmann::json defaults = type->dump(*base);
            for (auto& [key, value] : cj.items()) {
              if (key == "type") continue;
              // A palette colour names the role it plays, even when that role is white today.
              if (value.is_string() && value.get_ref<const std::string&>().rfind("style:", 0) == 0)
                continue;
              // Each setting alone on a fresh component: references stay unresolved texts.
              auto probe = type->create();
              probe->object_ = &scratch;
              // One key at a time, so another setting of the same component cannot affect the
              // result.
              nlohmann::json one = nlohmann::json::object();
              one[key] = value;
              LayoutReader reader(one, build, scratch);
              type->read(*probe, reader);
              nlohmann::json read = type->dump(*probe);
              if (read.contains(key) && defaults.contains(key) && read[key] == defaults[key])
                report(std::string(type->name) + "." + key);
            }
          }
        }
        for (auto& kj : j.value("children", nlohmann::json::array())) walk(kj, here);
      };
  if (doc.is_object() && doc.contains("roots") && doc["roots"].is_array())
    for (auto& r : doc["roots"]) walk(r, "");
  else
    walk(doc, "");
  return out;
}

namespace {

// One prefetch function serves the whole process, so it is set once rather than for each cache.
// While it is empty, preloading is skipped.
LayoutCache::PicturePrefetch& Prefetch() {
  static LayoutCache::PicturePrefetch prefetch;
  return prefetch;
}

bool NamesPicture(const std::string& text) {
  auto ends = [&](std::string_view tail) {
    // The text must be longer than the ending, so ".png" alone does not count. The comparison is
    // case-sensitive.
    return text.size() > tail.size() &&
           text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
  };
  return (ends(".png") || ends(".jpg")) && text.find("://") == std::string::npos &&
         text.find('@') == std::string::npos;
}

}  // namespace

void LayoutCache::SetPicturePrefetch(PicturePrefetch prefetch) {
  Prefetch() = std::move(prefetch);
}

void LayoutCache::CollectPictures(const nlohmann::json& j, std::vector<std::string>& out,
                                  int depth) {
  // Depth grows with each level of JSON as well as each template, and the walk stops quietly past
  // 32. This also ends a template that contains itself.
  if (depth > 32) return;
  if (j.is_string()) {
    if (const auto& text = j.get_ref<const std::string&>(); NamesPicture(text)) out.push_back(text);
  } else if (j.is_array()) {
    for (const auto& v : j) CollectPictures(v, out, depth + 1);
  } else if (j.is_object()) {
    for (const auto& [key, v] : j.items()) {
      if (key == "prefab" && v.is_string()) {
        std::string ignored;
        // A template that fails to load is passed over here; building the scene reports it.
        if (const nlohmann::json* doc = File("prefabs/" + v.get<std::string>() + ".json", ignored))
          CollectPictures(*doc, out, depth + 1);
      } else {
        CollectPictures(v, out, depth + 1);
      }
    }
  }
}

LayoutCache::~LayoutCache() {
  // Destroying a std::thread that is still joinable ends the program, so the cache waits for it
  // first.
  WaitForPreload();
}

void LayoutCache::WaitForPreload() {
  if (preload_.joinable()) preload_.join();
}

std::vector<std::string> LayoutCache::ScenePictures(const nlohmann::json& doc) {
  std::vector<std::string> pictures;
  CollectPictures(doc, pictures, 0);
  // std::unique removes only neighbouring duplicates, so equal names must be brought together
  // first.
  std::sort(pictures.begin(), pictures.end());
  pictures.erase(std::unique(pictures.begin(), pictures.end()), pictures.end());
  return pictures;
}

void LayoutCache::PreloadScene(const std::string& name) {
  if (!Prefetch()) return;
  std::string error;
  // The file is parsed here, on the main loop that owns the parsed files; only the decoding
  // moves to the background.
  const nlohmann::json* doc = File("scenes/" + name + ".json", error);
  if (!doc) return;
  std::vector<std::string> pictures = ScenePictures(*doc);
  if (pictures.empty()) return;
  // Assigning to a joinable std::thread ends the program, so an earlier preload is waited for. A
  // second call can therefore block until the first is done.
  WaitForPreload();
  preloadedScene_ = name;
  // The thread receives its own copies of the function, directory and list, so it does not read
  // the cache or the world while the main loop changes them.
  preload_ = std::thread([prefetch = Prefetch(), dir = world_.assetsDir(),
                          pictures = std::move(pictures)] { prefetch(dir, pictures); });
}

std::optional<LayoutCache::Tree> LayoutCache::BuildScene(const std::string& name,
                                                         std::string& error) {
  std::string file = "scenes/" + name + ".json";
  const nlohmann::json* doc = File(file, error);
  if (!doc) return std::nullopt;
  if (Prefetch()) {
    // A preload of this scene left its pictures in the sprite cache.
    WaitForPreload();
    // The pictures were not preloaded for this scene, so they are prefetched now, on the calling
    // thread and before components are built.
    if (preloadedScene_ != name) {
      std::vector<std::string> pictures = ScenePictures(*doc);
      if (!pictures.empty()) Prefetch()(world_.assetsDir(), pictures);
    }
    // A preload counts for one build; building the same scene again prefetches anew.
    preloadedScene_.clear();
  }
  return Build(*doc, file, error);
}

std::optional<LayoutCache::Tree> LayoutCache::BuildFromText(std::string_view text,
                                                            const std::string& label,
                                                            std::string& error) {
  auto doc = nlohmann::json::parse(text, nullptr, false);
  if (doc.is_discarded()) {
    error = label + ": not valid JSON";
    return std::nullopt;
  }
  // The document lives only for this call and is not in the cache. Build therefore leaves the
  // objects without a layout source, and Copy refuses them.
  return Build(doc, label, error);
}

std::vector<Object*> LayoutCache::Attach(Tree tree, Object* parent) {
  std::vector<Object*> out;
  for (auto& r : tree.roots) {
    // The raw pointer is taken before ownership moves on and stays valid, since moving a
    // unique_ptr does not move the object.
    Object* raw = r.get();
    out.push_back(raw);
    // Components join the frame lists now that the tree is accepted.
    std::function<void(Object&)> reg = [&](Object& o) {
      for (auto& c : o.components_) world_.Register(*c);
      for (auto& k : o.children_) reg(*k);
    };
    reg(*raw);
    if (parent)
      parent->Attach(std::move(r));
    else
      world_.AttachRoot(std::move(r), false);
  }
  // A separate loop, so activation starts once all the roots are registered and linked and can
  // find one another.
  for (Object* o : out) world_.Activate(*o);
  return out;
}

Object* LayoutCache::Instantiate(const PrefabRef& prefab, Object* parent) {
  return Instantiate(prefab.name, parent);
}

Object* LayoutCache::Instantiate(const std::string& prefabName, Object* parent) {
  std::string error;
  // Success leaves the file in the cache, which is why the File result below can be dereferenced
  // without a test.
  if (!PrefabExists(prefabName, error)) {
    log::Error("Template \"" + prefabName + "\" did not load: " + error);
    return nullptr;
  }
  std::string file = "prefabs/" + prefabName + ".json";
  auto tree = Build(*File(file, error), file, error);
  if (!tree || tree->roots.empty()) {
    log::Error("Template \"" + prefabName + "\" did not load: " + error);
    return nullptr;
  }
  return Attach(std::move(*tree), parent).front();
}

// Builds the object again from its layout entry instead of cloning the live components. Component
// values changed since loading are not carried over; the object's own settings and transform are,
// further down.
Object* LayoutCache::Copy(const Object& original, Object* parent) {
  if (!original.layoutSource_ || !original.layoutFile_) {
    log::Error("\"" + original.Path() +
               "\" was not built from a layout file, so it cannot be copied; make it a template "
               "and instantiate that.");
    return nullptr;
  }
  LayoutBuild build(world_, *original.layoutFile_);
  build.sourceFile = original.layoutFile_;
  // The parent is given during the build so that paths leading upwards resolve and errors can name
  // it.
  auto copy = BuildObject(*original.layoutSource_, build, parent, 0);
  // References starting with the object's layout name find the copy before the original. This
  // needs the copy to keep that name until RunDeferred is done, so the rename comes later.
  if (copy) build.roots.push_back(copy.get());
  build.RunDeferred();
  if (copy && !build.HasErrors()) {
    std::function<void(Object&)> check = [&](Object& o) {
      for (auto& c : o.components_)
        if (std::string e = c->DidLoadLayout(); !e.empty()) build.Error(&o, c->TypeName(), e);
      for (auto& k : o.children_) check(*k);
    };
    check(*copy);
  }
  if (!copy || build.HasErrors()) {
    log::Error("\"" + original.Path() + "\" could not be copied: " + build.ErrorText());
    return nullptr;
  }
  // The link served the build alone; Attach makes the real one below.
  copy->parent_ = nullptr;
  copy->name_ = original.name_ + "(Clone)";
  // Live values replace those from the layout, so a copy of an object moved from (0, 0) to (5, 2)
  // starts at (5, 2) relative to its parent.
  copy->tag_ = original.tag_;
  copy->layer_ = original.layer_;
  copy->activeSelf_ = original.activeSelf_;
  copy->localPosition_ = original.localPosition_;
  copy->localRotation_ = original.localRotation_;
  copy->localScale_ = original.localScale_;
  Tree tree;
  tree.roots.push_back(std::move(copy));
  return Attach(std::move(tree), parent).front();
}

}  // namespace kivo
