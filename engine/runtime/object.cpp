/*
 * Implements the object tree: parent links, the effective active state, transforms and the
 * components' activation. Each object owns its children and components through unique_ptr, while
 * parent_ and object_ are plain back pointers set on attachment. Changes to flags or structure
 * first call the world's TouchHierarchy, then UpdateActiveInHierarchy carries the new state down
 * and reports each component to the world. World transforms are not stored but computed up the
 * parent chain at each call.
 */
#include "engine/runtime/object.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "engine/runtime/log.h"
#include "engine/runtime/world.h"

namespace kivo {

// ---- Component ----

Component::~Component() = default;

World& Component::world() const {
  return object_->world();
}

bool Component::IsActiveAndEnabled() const {
  return enabled_ && object_ && object_->activeInHierarchy() && !object_->IsDestroying();
}

void Component::SetEnabled(bool enabled) {
  if (enabled_ == enabled) return;
  enabled_ = enabled;
  if (object_) world().TouchHierarchy();
  // Under an inactive object only the flag changes; UpdateActiveInHierarchy reports the component
  // when the object becomes active.
  if (!object_ || !object_->activeInHierarchy()) return;
  if (enabled)
    world().ComponentBecameActive(*this);
  else
    world().ComponentBecameInactive(*this);
}

TaskHandle Component::StartTask(Task<> task) {
  // The enabled flag is not tested, so a disabled component on an active object can still start
  // tasks.
  if (!object_ || !object_->activeInHierarchy() || object_->IsDestroying()) {
    log::Warning("A task could not start because the object \"" +
                 (object_ ? object_->Path() : std::string("?")) + "\" is inactive.");
    return {};
  }
  return world().tasks().Start(this, std::move(task));
}

void Component::StopTask(TaskHandle handle) {
  if (object_) world().tasks().Stop(handle);
}

void Component::StopAllTasks() {
  if (object_) world().tasks().StopOwner(this);
}

// ---- Object ----

Object::Object(World& world, std::string name) : world_(&world), name_(std::move(name)) {}

std::string Object::PrefabName() const {
  if (!layoutSource_ || !layoutSource_->is_object()) return {};
  auto it = layoutSource_->find("prefab");
  return it != layoutSource_->end() && it->is_string() ? it->get<std::string>() : std::string();
}

Object::~Object() {
  // Children and components go first, deepest first; callbacks already ran.
  children_.clear();
  // Unregistering needs the components still alive, so it comes before the vector is cleared.
  for (auto& c : components_) world_->Unregister(*c);
  components_.clear();
}

Object& Object::Root() {
  Object* o = this;
  while (o->parent_) o = o->parent_;
  return *o;
}

// The walk starts at this object itself, so an object counts as its own child; SetParent relies on
// that to refuse parenting an object to itself.
bool Object::IsChildOf(const Object& ancestor) const {
  for (const Object* o = this; o; o = o->parent_)
    if (o == &ancestor) return true;
  return false;
}

// Walks one path segment per turn. Empty segments and "." are skipped, so "A//B" equals "A/B" and
// an empty path gives this object. ".." above a root gives null, and among siblings with the same
// name the first wins.
Object* Object::Find(std::string_view path) const {
  const Object* o = this;
  while (!path.empty() && o) {
    size_t slash = path.find('/');
    std::string_view head = path.substr(0, slash);
    path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
    if (head.empty() || head == ".") continue;
    if (head == "..") {
      o = o->parent_;
      continue;
    }
    const Object* next = nullptr;
    for (auto& c : o->children_)
      if (c->name_ == head) {
        next = c.get();
        break;
      }
    o = next;
  }
  return const_cast<Object*>(o);
}

std::string Object::Path() const {
  std::string p = name_;
  for (const Object* o = parent_; o; o = o->parent_) p = o->name_ + "/" + p;
  return p;
}

int Object::SiblingIndex() const {
  const auto& list = parent_ ? parent_->children_
                             : (persistent_ ? world_->persistentRoots() : world_->sceneRoots());
  for (size_t i = 0; i < list.size(); ++i)
    if (list[i].get() == this) return static_cast<int>(i);
  return -1;
}

// The index is the final position, after the object has left its old place: in [A, B, C], moving A
// to 1 gives [B, A, C]. Roots are left where they are.
void Object::SetSiblingIndex(int index) {
  if (!parent_) return;
  auto& list = parent_->children_;
  int cur = SiblingIndex();
  if (cur < 0) return;
  index = std::clamp(index, 0, static_cast<int>(list.size()) - 1);
  world_->TouchHierarchy();
  auto self = std::move(list[static_cast<size_t>(cur)]);
  list.erase(list.begin() + cur);
  list.insert(list.begin() + index, std::move(self));
}

void Object::SetAsLastSibling() {
  SetSiblingIndex(1 << 30);
}
void Object::SetAsFirstSibling() {
  SetSiblingIndex(0);
}

void Object::SetActive(bool active) {
  if (activeSelf_ == active) return;
  activeSelf_ = active;
  world_->TouchHierarchy();
  // For an object that is not live only the flag is stored, and no callbacks run.
  if (!world_->IsLive(*this)) return;
  bool parentActive = !parent_ || parent_->activeInHierarchy_;
  UpdateActiveInHierarchy(parentActive);
}

void Object::UpdateActiveInHierarchy(bool parentActive) {
  bool now = parentActive && activeSelf_;
  // Children depend on this value alone, so when it stays the same the whole subtree can be
  // skipped.
  if (now == activeInHierarchy_) return;
  activeInHierarchy_ = now;
  // Snapshots keep the walk safe when a callback changes the tree.
  std::vector<Ref<Component>> comps;
  for (auto& c : components_) comps.emplace_back(c.get());
  for (auto& c : comps) {
    if (!c) continue;
    if (now)
      world_->ComponentBecameActive(*c.Get());
    else
      world_->ComponentBecameInactive(*c.Get());
  }
  std::vector<Ref<Object>> kids;
  for (auto& k : children_) kids.emplace_back(k.get());
  // A callback may have destroyed or moved a child, or switched this object again, so the link is
  // checked and the current state is passed rather than the one computed above.
  for (auto& k : kids)
    if (k && k->parent_ == this) k->UpdateActiveInHierarchy(activeInHierarchy_);
}

Component* Object::AddComponentRaw(std::unique_ptr<Component> c, std::string_view typeName,
                                   uint32_t flags) {
  Component* raw = c.get();
  // The back pointer, type name and flags must be in place before the world sees the component, as
  // Register and the activation may use them.
  raw->object_ = this;
  raw->typeName_ = typeName;
  raw->callbackFlags_ = flags;
  components_.push_back(std::move(c));
  world_->Register(*raw);
  if (activeInHierarchy_) world_->ComponentBecameActive(*raw);
  return raw;
}

Component* Object::GetComponentByName(std::string_view typeName) const {
  for (auto& c : components_)
    if (c->typeName_ == typeName) return c.get();
  return nullptr;
}

void Object::Attach(std::unique_ptr<Object> child, int index) {
  world_->TouchHierarchy();
  child->parent_ = this;
  child->persistent_ = persistent_;
  if (index < 0 || index > static_cast<int>(children_.size()))
    children_.push_back(std::move(child));
  else
    children_.insert(children_.begin() + index, std::move(child));
}

std::unique_ptr<Object> Object::Detach(Object* child) {
  for (auto it = children_.begin(); it != children_.end(); ++it)
    if (it->get() == child) {
      world_->TouchHierarchy();
      auto out = std::move(*it);
      children_.erase(it);
      out->parent_ = nullptr;
      return out;
    }
  return nullptr;
}

void Object::SetParent(Object* parent, bool worldStays) {
  if (parent == parent_) return;
  if (parent && parent->IsChildOf(*this)) {
    log::Error("Cannot parent \"" + Path() + "\" under its own descendant.");
    return;
  }
  // World values have to be read before detaching, while the old parent chain still exists.
  Vec2 pos = Position();
  float rot = Rotation();
  Vec2 scale = LossyScale();
  std::unique_ptr<Object> self = parent_ ? parent_->Detach(this) : world_->DetachRoot(this);
  if (!self) return;
  if (parent) {
    parent->Attach(std::move(self));
  } else {
    world_->AttachRoot(std::move(self), persistent_);
  }
  if (worldStays) {
    SetPosition(pos);
    SetRotation(rot);
    Vec2 ps = parent ? parent->LossyScale() : Vec2{1, 1};
    // Divides out the new parent's scale: a world scale of 6 under a parent scaled by 2 becomes 3
    // locally. A zero parent scale cannot be divided out, so the world value is used as it is.
    SetLocalScale({ps.x != 0 ? scale.x / ps.x : scale.x, ps.y != 0 ? scale.y / ps.y : scale.y});
  }
  // Runs last, so components that wake up or go to sleep see the new parent and the final
  // transform.
  UpdateActiveInHierarchy(!parent_ || parent_->activeInHierarchy_);
}

// Scales, rotates, then moves, and repeats this up the chain. With scale 2, rotation 90 and
// position (5, 5), local (1, 0) becomes (2, 0), then (0, 2), then (5, 7).
Vec2 Object::LocalToWorld(Vec2 local) const {
  Vec2 p =
      Rotate({local.x * localScale_.x, local.y * localScale_.y}, localRotation_) + localPosition_;
  return parent_ ? parent_->LocalToWorld(p) : p;
}

// Undoes LocalToWorld in reverse, outermost parent first. An axis with zero scale has no inverse
// and yields 0.
Vec2 Object::WorldToLocal(Vec2 world) const {
  Vec2 p = parent_ ? parent_->WorldToLocal(world) : world;
  p = Rotate(p - localPosition_, -localRotation_);
  return {localScale_.x != 0 ? p.x / localScale_.x : 0,
          localScale_.y != 0 ? p.y / localScale_.y : 0};
}

Vec2 Object::Position() const {
  return parent_ ? parent_->LocalToWorld(localPosition_) : localPosition_;
}

void Object::SetPosition(Vec2 world) {
  SetLocalPosition(parent_ ? parent_->WorldToLocal(world) : world);
}

// Angles are summed without wrapping, so the result can pass 360.
float Object::Rotation() const {
  return parent_ ? parent_->Rotation() + localRotation_ : localRotation_;
}

void Object::SetRotation(float degrees) {
  SetLocalRotation(parent_ ? degrees - parent_->Rotation() : degrees);
}

Vec2 Object::LossyScale() const {
  if (!parent_) return localScale_;
  Vec2 p = parent_->LossyScale();
  return {p.x * localScale_.x, p.y * localScale_.y};
}

}  // namespace kivo
