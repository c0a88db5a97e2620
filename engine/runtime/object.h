#pragma once
// A screen object: name, tag, layer, active flag, parent and children, a 2D transform and
// components. Objects are owned by their parent (roots by the world); destruction is deferred
// to the end of the frame.
#include <atomic>
#include <cstdint>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "engine/runtime/component.h"
#include "engine/runtime/math.h"
#include "engine/runtime/ref.h"

namespace kivo {

class World;

class Object {
 public:
  Object(World& world, std::string name);
  ~Object();
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;

  World& world() const { return *world_; }
  const std::string& name() const { return name_; }
  void SetName(std::string name) { name_ = std::move(name); }
  const std::string& tag() const { return tag_; }
  void SetTag(std::string tag) { tag_ = std::move(tag); }
  int layer() const { return layer_; }
  void SetLayer(int layer) { layer_ = layer; }

  // Active flag of this object, and whether it and all its parents are active.
  bool activeSelf() const { return activeSelf_; }
  bool activeInHierarchy() const { return activeInHierarchy_; }
  void SetActive(bool active);

  // Hierarchy.
  Object* parent() const { return parent_; }
  const std::vector<std::unique_ptr<Object>>& children() const { return children_; }
  size_t childCount() const { return children_.size(); }
  Object* GetChild(size_t index) const {
    return index < children_.size() ? children_[index].get() : nullptr;
  }
  // Moves this object under parent (null: a root of the active scene). With worldStays the
  // world position, rotation and scale are kept.
  void SetParent(Object* parent, bool worldStays = false);
  int SiblingIndex() const;
  void SetSiblingIndex(int index);
  void SetAsLastSibling();
  void SetAsFirstSibling();
  Object& Root();
  // Direct child by name, or a descendant by path "A/B/C".
  Object* Find(std::string_view path) const;
  // "Canvas/Shop/ConfirmPopUp" from the root.
  std::string Path() const;
  bool IsChildOf(const Object& ancestor) const;

  // Transform: local values relative to the parent, world values through the chain.
  Vec2 localPosition() const { return localPosition_; }
  void SetLocalPosition(Vec2 p) {
    if (p != localPosition_) Moved();
    localPosition_ = p;
  }
  float localRotation() const { return localRotation_; }  // degrees, counter-clockwise
  void SetLocalRotation(float degrees) {
    if (degrees != localRotation_) Moved();
    localRotation_ = degrees;
  }
  Vec2 localScale() const { return localScale_; }
  void SetLocalScale(Vec2 s) {
    if (s != localScale_) Moved();
    localScale_ = s;
  }
  Vec2 Position() const;
  void SetPosition(Vec2 world);
  float Rotation() const;
  void SetRotation(float degrees);
  Vec2 LossyScale() const;
  Vec2 LocalToWorld(Vec2 local) const;
  Vec2 WorldToLocal(Vec2 world) const;
  // A watched object's place, turn or scale counts in WatchedMoves: the layout watches the
  // objects whose places it gave, so that a frame in which none of them moved costs it one
  // comparison instead of one per object. Watching lasts the object's life.
  void WatchMoves() { watched_ = true; }
  // Grows with every change of a watched object's transform, on any thread.
  static uint64_t WatchedMoves() { return watchedMoves_.load(std::memory_order_relaxed); }

  // Components.
  template <class T, class... Args>
  T* AddComponent(Args&&... args);
  template <class T>
  T* GetComponent() const;
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const;
  template <class T>
  std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;
  template <class T>
  T* GetComponentInParent() const;
  Component* GetComponentByName(std::string_view typeName) const;
  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }
  // Adds a component built elsewhere (the layout loader); typeName must outlive the object.
  Component* AddComponentRaw(std::unique_ptr<Component> c, std::string_view typeName,
                             uint32_t flags);

  // The template this object is an instance of ("" when none), from its layout entry.
  std::string PrefabName() const;

  bool IsDestroying() const { return destroying_; }
  const Lifetime& Life() const { return life_; }

 private:
  friend class World;
  friend class Component;
  friend class LayoutCache;
  void UpdateActiveInHierarchy(bool parentActive);
  void Moved() {
    if (watched_) watchedMoves_.fetch_add(1, std::memory_order_relaxed);
  }
  void Attach(std::unique_ptr<Object> child, int index = -1);
  std::unique_ptr<Object> Detach(Object* child);

  World* world_;
  std::string name_;
  std::string tag_;
  int layer_ = 0;
  bool activeSelf_ = true;
  bool activeInHierarchy_ = false;  // set when attached to a live tree
  bool destroying_ = false;
  bool persistent_ = false;  // lives across scene loads
  bool watched_ = false;
  Object* parent_ = nullptr;
  std::vector<std::unique_ptr<Object>> children_;
  std::vector<std::unique_ptr<Component>> components_;
  Vec2 localPosition_;
  float localRotation_ = 0;
  Vec2 localScale_{1, 1};
  // The layout entry this object was built from, and its file, for copies.
  const nlohmann::json* layoutSource_ = nullptr;
  const std::string* layoutFile_ = nullptr;
  Lifetime life_;
  static inline std::atomic<uint64_t> watchedMoves_{0};
};

// Shows or hides the object a layout reference names; a reference left empty, or whose object
// has gone, is passed over (screens name optional panels and notices this way).
inline void Show(const Ref<Object>& o, bool shown) {
  if (o) o->SetActive(shown);
}

template <class T, class... Args>
T* Object::AddComponent(Args&&... args) {
  auto c = std::make_unique<T>(std::forward<Args>(args)...);
  T* raw = c.get();
  AddComponentRaw(std::move(c), T::kTypeName, CallbackFlagsOf<T>());
  return raw;
}

template <class T>
T* Object::GetComponent() const {
  for (auto& c : components_)
    if (auto* t = CastComponent<T>(c.get())) return t;
  return nullptr;
}

template <class T>
T* Object::GetComponentInChildren(bool includeInactive) const {
  if (!includeInactive && !activeInHierarchy_) return nullptr;
  if (auto* t = GetComponent<T>()) return t;
  for (auto& child : children_)
    if (auto* t = child->GetComponentInChildren<T>(includeInactive)) return t;
  return nullptr;
}

template <class T>
std::vector<T*> Object::GetComponentsInChildren(bool includeInactive) const {
  std::vector<T*> out;
  auto walk = [&](auto& self, const Object& o) -> void {
    if (!includeInactive && !o.activeInHierarchy_) return;
    for (auto& c : o.components_)
      if (auto* t = CastComponent<T>(c.get())) out.push_back(t);
    for (auto& child : o.children_) self(self, *child);
  };
  walk(walk, *this);
  return out;
}

template <class T>
T* Object::GetComponentInParent() const {
  for (const Object* o = this; o; o = o->parent_)
    if (auto* t = o->GetComponent<T>()) return t;
  return nullptr;
}

}  // namespace kivo
