#pragma once
// The world: the object trees of the active scene and of the objects that live for the whole
// run, the frame loop, time, input, tasks, scene loading and deferred destruction.
//
// Frame order: input and platform events, posted main-loop work and network completions,
// fixed steps (FixedUpdate, then physics hooks), Start/Update, tasks, tweens, animators,
// LateUpdate, render, then deferred destroys and scene changes.
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/runtime/input.h"
#include "engine/runtime/object.h"
#include "engine/runtime/task.h"
#include "engine/runtime/time.h"

namespace kivo {

class LayoutCache;

enum class FramePhase { Input, Network, FixedStep, Tweens, Animators, Render, EndOfFrame };

class World {
 public:
  explicit World(std::string assetsDir = KIVO_ASSETS_DIR);
  ~World();
  World(const World&) = delete;
  World& operator=(const World&) = delete;

  // The world whose frame is running; the last one created when none runs.
  static World* Current();

  Time& time() { return time_; }
  Input& input() { return input_; }
  TaskScheduler& tasks() { return tasks_; }
  const std::string& assetsDir() const { return assetsDir_; }
  LayoutCache& layouts() { return *layouts_; }

  // Objects. A new object becomes a root of the active scene (or a child of parent).
  Object* CreateObject(std::string name, Object* parent = nullptr);
  void Destroy(Object* object);
  void Destroy(Component* component);
  // Moves the object's root to the objects that live for the whole run.
  void DontDestroyOnLoad(Object* object);

  // By path from a root of the active scene, then of the long-lived objects.
  Object* Find(std::string_view path) const;
  Object* FindWithTag(std::string_view tag) const;
  // The first object of that name at any depth (depth first, the scene before the long-lived
  // objects); active ones only unless includeInactive.
  Object* FindByName(std::string_view name, bool includeInactive = false) const;
  std::vector<Object*> FindAllWithTag(std::string_view tag) const;
  template <class T>
  T* FindObjectOfType(bool includeInactive = false) const;
  template <class T>
  std::vector<T*> FindObjectsOfType(bool includeInactive = false) const;
  const std::vector<std::unique_ptr<Object>>& sceneRoots() const { return sceneRoots_; }
  const std::vector<std::unique_ptr<Object>>& persistentRoots() const { return persistentRoots_; }
  // Every root, scene first; render and UI walk this.
  std::vector<Object*> AllRoots() const;

  // Scenes, loaded from assets/scenes/<Name>.json at the end of the frame. A load that fails
  // (a file that cannot be opened for now, say) is logged and tried again with a growing
  // real-time delay, up to kSceneLoadAttempts in all, unless another scene is asked for.
  static constexpr int kSceneLoadAttempts = 6;
  void LoadScene(std::string name);
  void LoadScene(int buildIndex);
  void ReloadScene();
  // Loads at once (start-up and tests); false when the layout has errors (logged).
  bool LoadSceneNow(const std::string& name);
  const std::string& activeSceneName() const { return activeScene_; }
  int activeSceneIndex() const { return SceneIndex(activeScene_); }
  int SceneIndex(std::string_view name) const;
  std::string SceneNameAt(int index) const;
  int sceneCount() const;
  int AddSceneLoadedListener(std::function<void(const std::string&)> listener);
  void RemoveSceneLoadedListener(int id);
  bool sceneLoadPending() const { return !pendingScene_.empty(); }

  // One frame.
  void Step();
  // Between two frames, while the loop waits for the next one: the answers that arrived are
  // delivered and the tasks that awaited them go on, as the next frame's network phase would
  // do, only sooner. Nothing else of a frame runs.
  void TakeAnswers();
  // Work for a phase of every frame (engine modules: network, physics, tweens, render...).
  int AddFrameHook(FramePhase phase, std::function<void()> hook);
  void RemoveFrameHook(int id);
  // Runs fn on the main loop at the start of the next frame; safe from any thread.
  void Post(std::function<void()> fn);

  // Used by Object and the layout loader.
  void Activate(Object& object);
  void Register(Component& c);
  void Unregister(Component& c);
  void AttachRoot(std::unique_ptr<Object> root, bool persistent = false);
  std::unique_ptr<Object> DetachRoot(Object* root);
  // Runs when a component starts to live in an active object.
  void ComponentBecameActive(Component& c);
  void ComponentBecameInactive(Component& c);
  bool IsLive(const Object& o) const;
  // Counts changes of the tree's shape: objects attached, detached, reordered or (de)activated,
  // components added, removed, enabled or disabled. Cached layouts compare it to know whether
  // what they hold still stands.
  uint64_t hierarchyVersion() const { return hierarchyVersion_; }
  void TouchHierarchy() { ++hierarchyVersion_; }

 private:
  void ProcessDestroys();
  void DestroyNow(Object& o);
  void DestroyComponentNow(Component& c);
  void CallDestroyCallbacks(Object& o);
  void RunHooks(FramePhase phase);
  void DoSceneLoad();
  void LoadBuildOrder() const;

  std::string assetsDir_;
  Time time_;
  Input input_;
  TaskScheduler tasks_;
  std::unique_ptr<LayoutCache> layouts_;
  std::vector<std::unique_ptr<Object>> sceneRoots_;
  std::vector<std::unique_ptr<Object>> persistentRoots_;

  std::vector<Component*> updaters_, fixedUpdaters_, lateUpdaters_;
  std::vector<Ref<Component>> startQueue_;
  bool listsDirty_ = false;

  std::vector<Ref<Object>> destroyQueue_;
  std::vector<Ref<Component>> componentDestroyQueue_;

  std::string activeScene_;
  std::string pendingScene_;
  struct SceneRetry {
    std::string name;
    int attempt = 0;
    double at = 0;  // unscaled time of the next attempt
  };
  std::optional<SceneRetry> sceneRetry_;
  std::vector<std::pair<int, std::function<void(const std::string&)>>> sceneListeners_;
  mutable std::vector<std::string> buildOrder_;
  mutable bool buildOrderLoaded_ = false;

  struct Hook {
    int id;
    FramePhase phase;
    std::function<void()> fn;
  };
  std::vector<Hook> hooks_;
  int nextHookId_ = 1;
  uint64_t hierarchyVersion_ = 0;

  std::mutex postMutex_;
  std::vector<std::function<void()>> posted_;
};

template <class T>
T* World::FindObjectOfType(bool includeInactive) const {
  for (Object* root : AllRoots())
    if (auto* t = root->GetComponentInChildren<T>(includeInactive)) return t;
  return nullptr;
}

template <class T>
std::vector<T*> World::FindObjectsOfType(bool includeInactive) const {
  std::vector<T*> out;
  for (Object* root : AllRoots()) {
    auto v = root->GetComponentsInChildren<T>(includeInactive);
    out.insert(out.end(), v.begin(), v.end());
  }
  return out;
}

// The single-instance helper for managers that exist once for the whole run. The first one
// claims the shared instance and lives across scene loads; one that arrives with a later
// scene removes its object at once, so its scene's references to it are never used.
//
//   class MoneyManager : public Component, public SingleInstance<MoneyManager> {
//     void Awake() override { if (!ClaimInstance()) return; ... }
//   };
template <class T>
class SingleInstance {
 public:
  static inline T* instance = nullptr;

 protected:
  // True for the instance that owns the role; false for a late copy (already removed).
  bool ClaimInstance(bool liveAcrossScenes = true) {
    T* self = static_cast<T*>(this);
    if (instance && instance != self && instanceLife_.lock()) {
      self->world().Destroy(&self->object());
      self->object().SetActive(false);
      return false;
    }
    instance = self;
    instanceLife_ = self->Life().Token();
    if (liveAcrossScenes) self->world().DontDestroyOnLoad(&self->object());
    return true;
  }
  ~SingleInstance() {
    if (instance && static_cast<SingleInstance*>(instance) == this) instance = nullptr;
  }

 private:
  static inline std::weak_ptr<LifeToken> instanceLife_;
};

}  // namespace kivo
