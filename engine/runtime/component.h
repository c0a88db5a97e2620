#pragma once
// A component is attached to one object. Behaviour callbacks are virtual and empty by default;
// the world only calls Update/FixedUpdate/LateUpdate on components whose class overrides them,
// so a scene of many plain objects costs nothing per frame.
#include <climits>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <typeinfo>
#include <unordered_map>

#include "engine/runtime/ref.h"
#include "engine/runtime/task.h"

// In every component class body: the type's name, used by layouts and the registry.
#define KIVO_COMPONENT(Type) \
 public:                     \
  static constexpr std::string_view kTypeName = #Type;

namespace kivo {

class Object;
class World;
struct Contact2D;

enum CallbackFlags : uint32_t {
  kHasUpdate = 1u << 0,
  kHasFixedUpdate = 1u << 1,
  kHasLateUpdate = 1u << 2,
};

class Component {
 public:
  Component() = default;
  virtual ~Component();
  Component(const Component&) = delete;
  Component& operator=(const Component&) = delete;

  Object& object() const { return *object_; }
  World& world() const;
  // The registered type name ("Label", "MoneyManager").
  std::string_view TypeName() const { return typeName_; }

  bool enabled() const { return enabled_; }
  void SetEnabled(bool enabled);
  // Enabled and on an object active in the hierarchy.
  bool IsActiveAndEnabled() const;

  // Lifecycle. Awake runs once when the object first becomes active; OnEnable/OnDisable
  // follow activation; Start runs once before the first Update.
  virtual void Awake() {}
  virtual void OnEnable() {}
  virtual void Start() {}
  virtual void Update() {}
  virtual void FixedUpdate() {}
  virtual void LateUpdate() {}
  virtual void OnDisable() {}
  virtual void OnDestroy() {}

  // Physics contacts, raised by the physics module.
  virtual void OnTriggerEnter2D(const Contact2D&) {}
  virtual void OnTriggerExit2D(const Contact2D&) {}
  virtual void OnCollisionEnter2D(const Contact2D&) {}
  virtual void OnCollisionExit2D(const Contact2D&) {}

  // Called by the layout loader after every reference of the tree is bound; a component
  // checks its settings here and returns an error text to refuse the layout.
  virtual std::string DidLoadLayout() { return {}; }

  // Tasks owned by this component: destroyed with it, never resumed after.
  TaskHandle StartTask(Task<> task);
  void StopTask(TaskHandle handle);
  void StopAllTasks();

  const Lifetime& Life() const { return life_; }
  uint32_t callbackFlags() const { return callbackFlags_; }

 private:
  friend class Object;
  friend class World;
  friend class LayoutCache;
  Object* object_ = nullptr;
  std::string_view typeName_;
  uint32_t callbackFlags_ = 0;
  bool enabled_ = true;
  bool awoken_ = false;
  bool started_ = false;
  bool enabledCalled_ = false;  // OnEnable ran and OnDisable has not yet
  bool startQueued_ = false;
  Lifetime life_;
};

// Which callbacks T overrides, seen from the type of its member pointers.
template <class T>
constexpr uint32_t CallbackFlagsOf() {
  uint32_t f = 0;
  if constexpr (!std::is_same_v<decltype(&T::Update), void (Component::*)()>) f |= kHasUpdate;
  if constexpr (!std::is_same_v<decltype(&T::FixedUpdate), void (Component::*)()>)
    f |= kHasFixedUpdate;
  if constexpr (!std::is_same_v<decltype(&T::LateUpdate), void (Component::*)()>)
    f |= kHasLateUpdate;
  return f;
}

// dynamic_cast<T*>(c), remembered per dynamic type: where a T sits inside a component depends
// only on the component's class, and the layout, draw and press passes ask this of every
// component every frame, where a cross-cast to an interface walks the class's bases comparing
// type names. Components live on the main loop, so one table serves the run. (Not a
// thread_local: registering its destructor takes the program loader's lock, and the start-up
// scene would wait out libcurl's load on it.)
template <class T>
T* CastComponent(Component* c) {
  if (!c) return nullptr;
  constexpr std::ptrdiff_t kNotA = PTRDIFF_MIN;
  static std::unordered_map<const std::type_info*, std::ptrdiff_t> offsets;
  auto [it, added] = offsets.try_emplace(&typeid(*c), kNotA);
  if (added) {
    T* t = dynamic_cast<T*>(c);
    if (t) it->second = reinterpret_cast<char*>(t) - reinterpret_cast<char*>(c);
    return t;
  }
  if (it->second == kNotA) return nullptr;
  return reinterpret_cast<T*>(reinterpret_cast<char*>(c) + it->second);
}

}  // namespace kivo
