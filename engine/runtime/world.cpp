/*
 * Owns the object trees through two lists of roots and drives their components frame by frame.
 * Activation calls Awake and OnEnable at once but queues Start, which Step runs before the
 * component's first Update. Destroy and LoadScene only leave a request that Step carries out near
 * its end, so callbacks may ask for either while lists are being walked. For the same reason
 * entries of the update lists and hooks are emptied first and erased later. Post alone takes a
 * lock; the other methods belong to the main loop.
 */
#include "engine/runtime/world.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <nlohmann/json.hpp>

#include "engine/runtime/layout.h"
#include "engine/runtime/log.h"

namespace kivo {

namespace {
World* gCurrent = nullptr;

// Runs while a frame's component callbacks run, so Current() answers the right world.
struct CurrentScope {
  World* saved;
  // Scopes nest: if a callback of one world steps another, the first world is current again when
  // the inner scope ends.
  explicit CurrentScope(World* w) : saved(gCurrent) { gCurrent = w; }
  ~CurrentScope() { gCurrent = saved; }
};
}  // namespace

World* World::Current() {
  return gCurrent;
}

World::World(std::string assetsDir)
    : assetsDir_(std::move(assetsDir)),
      tasks_(time_),
      layouts_(std::make_unique<LayoutCache>(*this)) {
  gCurrent = this;
}

World::~World() {
  CurrentScope scope(this);
  tasks_.StopAll();
  // Everything goes without callbacks that could reach other dead parts.
  sceneRoots_.clear();
  persistentRoots_.clear();
  if (gCurrent == this) gCurrent = nullptr;
}

// Climbs to the topmost ancestor and looks for it in the list its persistent flag names. A subtree
// that has been detached and is held elsewhere is therefore not live, even though its objects
// still exist.
bool World::IsLive(const Object& o) const {
  const Object* r = &o;
  while (r->parent_) r = r->parent_;
  const auto& list = r->persistent_ ? persistentRoots_ : sceneRoots_;
  return std::any_of(list.begin(), list.end(), [&](auto& p) { return p.get() == r; });
}

Object* World::CreateObject(std::string name, Object* parent) {
  auto obj = std::make_unique<Object>(*this, std::move(name));
  Object* raw = obj.get();
  if (parent) {
    // The object joins the tree before it is activated, so its place and parent are set when
    // activation looks at them. The raw pointer stays good because only ownership moves, not the
    // object.
    parent->Attach(std::move(obj));
    raw->UpdateActiveInHierarchy(parent->activeInHierarchy_);
  } else {
    AttachRoot(std::move(obj));
    raw->UpdateActiveInHierarchy(true);
  }
  return raw;
}

void World::AttachRoot(std::unique_ptr<Object> root, bool persistent) {
  TouchHierarchy();
  root->parent_ = nullptr;
  // The flag is set on the whole subtree so that it matches the list the root goes into; IsLive
  // and DontDestroyOnLoad rely on that match.
  std::function<void(Object&)> mark = [&](Object& o) {
    o.persistent_ = persistent;
    for (auto& c : o.children_) mark(*c);
  };
  mark(*root);
  (persistent ? persistentRoots_ : sceneRoots_).push_back(std::move(root));
}

// Hands ownership to the caller and keeps the order of the remaining roots. Returns null, changing
// nothing, when the object is not a root in either list.
std::unique_ptr<Object> World::DetachRoot(Object* root) {
  for (auto* list : {&sceneRoots_, &persistentRoots_})
    for (auto it = list->begin(); it != list->end(); ++it)
      if (it->get() == root) {
        TouchHierarchy();
        auto out = std::move(*it);
        list->erase(it);
        return out;
      }
  return nullptr;
}

void World::Activate(Object& object) {
  // A root has no parent to hold it back, so it counts as having an active one.
  object.UpdateActiveInHierarchy(!object.parent_ || object.parent_->activeInHierarchy_);
}

void World::DontDestroyOnLoad(Object* object) {
  if (!object) return;
  Object& root = object->Root();
  if (root.persistent_) return;
  // The whole tree moves, siblings of the given object included. A tree that is in neither list
  // yields null here and is left as it was.
  auto owned = DetachRoot(&root);
  if (owned) AttachRoot(std::move(owned), true);
}

std::vector<Object*> World::AllRoots() const {
  std::vector<Object*> out;
  out.reserve(sceneRoots_.size() + persistentRoots_.size());
  for (auto& r : sceneRoots_) out.push_back(r.get());
  for (auto& r : persistentRoots_) out.push_back(r.get());
  return out;
}

Object* World::Find(std::string_view path) const {
  // "Menu/Panel/Title" splits into the root name "Menu" and the rest "Panel/Title". Without a
  // slash the rest is empty and the root itself is the answer. When several roots share the name,
  // a failed search in one goes on to the next.
  size_t slash = path.find('/');
  std::string_view head = path.substr(0, slash);
  std::string_view rest =
      slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
  for (auto* list : {&sceneRoots_, &persistentRoots_})
    for (auto& r : *list)
      if (r->name_ == head) {
        Object* o = rest.empty() ? r.get() : r->Find(rest);
        if (o) return o;
      }
  return nullptr;
}

std::vector<Object*> World::FindAllWithTag(std::string_view tag) const {
  std::vector<Object*> out;
  std::function<void(Object&)> walk = [&](Object& o) {
    // Nothing below an inactive object can be active in the hierarchy, so the whole subtree is
    // skipped.
    if (!o.activeInHierarchy_) return;
    if (o.tag_ == tag) out.push_back(&o);
    for (auto& c : o.children_) walk(*c);
  };
  for (Object* r : AllRoots()) walk(*r);
  return out;
}

Object* World::FindByName(std::string_view name, bool includeInactive) const {
  std::function<Object*(Object&)> walk = [&](Object& o) -> Object* {
    // A subtree being destroyed is gone for lookups.
    if (o.destroying_ || (!includeInactive && !o.activeInHierarchy_)) return nullptr;
    if (o.name_ == name) return &o;
    for (auto& c : o.children_)
      if (Object* found = walk(*c)) return found;
    return nullptr;
  };
  for (Object* r : AllRoots())
    if (Object* found = walk(*r)) return found;
  return nullptr;
}

Object* World::FindWithTag(std::string_view tag) const {
  auto all = FindAllWithTag(tag);
  return all.empty() ? nullptr : all.front();
}

// ---- Components in the frame ----

void World::Register(Component& c) {
  TouchHierarchy();
  // A component may be in several lists. One added while a list is being run lies beyond the
  // length that loop saved, so it waits for the next pass.
  if (c.callbackFlags_ & kHasUpdate) updaters_.push_back(&c);
  if (c.callbackFlags_ & kHasFixedUpdate) fixedUpdaters_.push_back(&c);
  if (c.callbackFlags_ & kHasLateUpdate) lateUpdaters_.push_back(&c);
}

void World::Unregister(Component& c) {
  TouchHierarchy();
  tasks_.StopOwner(&c);
  for (auto* list : {&updaters_, &fixedUpdaters_, &lateUpdaters_})
    for (auto& p : *list)
      if (p == &c) {
        // The slot is emptied, not erased, because Step may be walking this list by index and
        // erasing would shift the entries. ProcessDestroys removes the empty slots later.
        p = nullptr;
        listsDirty_ = true;
      }
}

void World::ComponentBecameActive(Component& c) {
  CurrentScope scope(this);
  // Awake and OnEnable may destroy this component, so the handle is checked after each call before
  // the component is touched again.
  Ref<Component> alive(&c);
  if (!c.awoken_) {
    // Set before the call, so that a second activation from inside Awake does not run Awake again.
    // Awake runs even when the component is disabled; OnEnable and Start do not.
    c.awoken_ = true;
    c.Awake();
    if (!alive || !c.object_->activeInHierarchy_) return;
  }
  if (c.enabled_ && !c.enabledCalled_) {
    c.enabledCalled_ = true;
    c.OnEnable();
    if (!alive) return;
    // Start happens once in a lifetime: switching a started component off and on calls OnEnable
    // again but does not queue it, and one already waiting is not queued twice.
    if (!c.started_ && !c.startQueued_) {
      c.startQueued_ = true;
      startQueue_.emplace_back(&c);
    }
  }
}

void World::ComponentBecameInactive(Component& c) {
  // Disabling just the component, with its object still active, leaves its tasks running.
  CurrentScope scope(this);
  // Tasks end with their object's activity, as a coroutine does with its game object.
  if (!c.object_->activeInHierarchy_) tasks_.StopOwner(&c);
  // The flag pairs the callbacks: OnDisable runs only after a matching OnEnable, and once for
  // each.
  if (c.enabledCalled_) {
    c.enabledCalled_ = false;
    c.OnDisable();
  }
}

void World::Destroy(Object* object) {
  if (!object || object->destroying_) return;
  // Marked at once, so repeated requests are ignored and the frame's update loops skip the
  // object's own components, although its memory stays until ProcessDestroys.
  object->destroying_ = true;
  destroyQueue_.emplace_back(object);
}

void World::Destroy(Component* component) {
  if (!component) return;
  // No mark is kept here, so a component can be queued twice; the second handle is empty by the
  // time it is reached and is skipped.
  componentDestroyQueue_.emplace_back(component);
}

// For a parent P with a child C the order is P.OnDisable, C.OnDisable, C.OnDestroy, P.OnDestroy.
// Parents thus still exist while their children say goodbye.
void World::CallDestroyCallbacks(Object& o) {
  // Handles are gathered first because a callback may remove components from this object, which
  // would upset a loop over the list itself.
  std::vector<Ref<Component>> comps;
  for (auto& c : o.components_) comps.emplace_back(c.get());
  for (auto& c : comps) {
    if (!c) continue;
    if (c->enabledCalled_) {
      c->enabledCalled_ = false;
      c->OnDisable();
    }
  }
  for (auto& k : o.children_) CallDestroyCallbacks(*k);
  for (auto& c : comps) {
    if (!c) continue;
    tasks_.StopOwner(c.Get());
    // A component that never had Awake gets no OnDestroy either.
    if (c->awoken_) c->OnDestroy();
  }
}

void World::DestroyNow(Object& o) {
  // The callbacks run while the tree is still attached, so they can reach parents and siblings.
  // Only then is it taken from its owner and freed with everything below it.
  CallDestroyCallbacks(o);
  std::unique_ptr<Object> owned = o.parent_ ? o.parent_->Detach(&o) : DetachRoot(&o);
  owned.reset();
}

void World::DestroyComponentNow(Component& c) {
  Object& o = *c.object_;
  if (c.enabledCalled_) {
    c.enabledCalled_ = false;
    c.OnDisable();
  }
  tasks_.StopOwner(&c);
  if (c.awoken_) c.OnDestroy();
  // The update lists hold plain pointers, so they must let go before the next line frees the
  // component. After that line the reference is dead; the owner was fetched at the top for this
  // reason.
  Unregister(c);
  std::erase_if(o.components_, [&](auto& p) { return p.get() == &c; });
}

void World::ProcessDestroys() {
  CurrentScope scope(this);
  // OnDestroy may destroy more; keep going until the queues are empty.
  while (!destroyQueue_.empty() || !componentDestroyQueue_.empty()) {
    // The queue is emptied into a local one first, so callbacks can add requests without
    // disturbing this loop; the outer loop picks those up in its next round.
    auto comps = std::move(componentDestroyQueue_);
    componentDestroyQueue_.clear();
    for (auto& c : comps)
      if (c) DestroyComponentNow(*c.Get());
    auto objs = std::move(destroyQueue_);
    destroyQueue_.clear();
    for (auto& o : objs)
      if (o) DestroyNow(*o.Get());
  }
  // Step gets here after its update loops have ended, so erasing empty slots no longer shifts an
  // index in use.
  if (listsDirty_) {
    for (auto* list : {&updaters_, &fixedUpdaters_, &lateUpdaters_}) std::erase(*list, nullptr);
    listsDirty_ = false;
  }
}

// ---- Frame ----

int World::AddFrameHook(FramePhase phase, std::function<void()> hook) {
  hooks_.push_back({nextHookId_, phase, std::move(hook)});
  // Hooks and scene listeners draw from one counter, so their ids do not overlap.
  return nextHookId_++;
}

void World::RemoveFrameHook(int id) {
  // The entry stays until the end of Step, so a hook can remove itself or another without shifting
  // the indexes RunHooks uses.
  for (auto& h : hooks_)
    if (h.id == id) h.fn = nullptr;
}

void World::RunHooks(FramePhase phase) {
  for (size_t i = 0; i < hooks_.size(); ++i)
    if (hooks_[i].phase == phase && hooks_[i].fn) {
      // A copy is called because the hook may add hooks, which can move the vector's storage, or
      // remove itself, which would destroy the function while it runs. The size is read anew each
      // turn, so a hook added for the current phase runs in the same pass.
      auto fn = hooks_[i].fn;
      fn();
    }
}

void World::Post(std::function<void()> fn) {
  std::lock_guard lock(postMutex_);
  posted_.push_back(std::move(fn));
}

// Asked again just before each callback, so a change made by an earlier component in the same pass
// takes effect at once. Null stands for an unregistered slot.
static bool Runs(Component* c) {
  return c && c->enabled() && c->object().activeInHierarchy() && !c->object().IsDestroying();
}

void World::Step() {
  CurrentScope scope(this);
  int fixedSteps = time_.BeginFrame();

  input_.BeginFrame();
  RunHooks(FramePhase::Input);

  std::vector<std::function<void()>> posted;
  {
    std::lock_guard lock(postMutex_);
    // Taken out under the lock but run without it, so a posted function may call Post; that work
    // waits for the next frame.
    posted.swap(posted_);
  }
  for (auto& fn : posted) fn();
  RunHooks(FramePhase::Network);

  for (int i = 0; i < fixedSteps; ++i) {
    time_.BeginFixedStep();
    for (size_t k = 0, n = fixedUpdaters_.size(); k < n; ++k)
      if (Runs(fixedUpdaters_[k])) fixedUpdaters_[k]->FixedUpdate();
    RunHooks(FramePhase::FixedStep);
    time_.EndFixedStep();
  }

  // Start runs once, before the first Update, for everything that became active.
  while (!startQueue_.empty()) {
    // Start may activate further components, which join the fresh queue and are started in this
    // same frame by the outer loop.
    auto queue = std::move(startQueue_);
    startQueue_.clear();
    for (auto& c : queue) {
      if (!c) continue;
      // Cleared even when Start is skipped, so that the component can be queued again when it is
      // next enabled.
      c->startQueued_ = false;
      if (c->started_ || !Runs(c.Get())) {
        continue;
      }
      c->started_ = true;
      c->Start();
    }
  }
  // A component activated during these updates has not had Start yet, so the started_ test holds
  // back its Update until a later frame.
  for (size_t k = 0, n = updaters_.size(); k < n; ++k)
    if (Runs(updaters_[k]) && updaters_[k]->started_) updaters_[k]->Update();

  tasks_.Tick();
  RunHooks(FramePhase::Tweens);
  RunHooks(FramePhase::Animators);

  for (size_t k = 0, n = lateUpdaters_.size(); k < n; ++k)
    if (Runs(lateUpdaters_[k]) && lateUpdaters_[k]->started_) lateUpdaters_[k]->LateUpdate();

  RunHooks(FramePhase::Render);

  ProcessDestroys();
  // A retry that is due yields to a scene requested meanwhile.
  if (pendingScene_.empty() && sceneRetry_ && time_.unscaledTime >= sceneRetry_->at)
    pendingScene_ = sceneRetry_->name;
  if (!pendingScene_.empty()) DoSceneLoad();
  RunHooks(FramePhase::EndOfFrame);
  std::erase_if(hooks_, [](const Hook& h) { return !h.fn; });
}

void World::TakeAnswers() {
  CurrentScope scope(this);
  RunHooks(FramePhase::Network);
  tasks_.ResumeAnswered();
}

// ---- Scenes ----

void World::LoadBuildOrder() const {
  if (buildOrderLoaded_) return;
  // Set before reading, so a missing or malformed file is neither read nor reported again.
  buildOrderLoaded_ = true;
  std::ifstream in(assetsDir_ + "/scenes/build_order.json");
  if (!in) return;
  // With exceptions off, a syntax error gives a discarded value, which is not an array and ends in
  // the error below. Both ["A","B"] and {"scenes":["A","B"]} are accepted.
  auto j = nlohmann::json::parse(in, nullptr, false);
  if (j.is_object() && j.contains("scenes")) j = j["scenes"];
  if (!j.is_array()) {
    log::Error("assets/scenes/build_order.json is not a list of scene names.");
    return;
  }
  // Entries that are not strings take no index: in ["A",3,"B"], B is scene 1.
  for (auto& e : j)
    if (e.is_string()) buildOrder_.push_back(e.get<std::string>());
}

int World::SceneIndex(std::string_view name) const {
  LoadBuildOrder();
  for (size_t i = 0; i < buildOrder_.size(); ++i)
    if (buildOrder_[i] == name) return static_cast<int>(i);
  return -1;
}

std::string World::SceneNameAt(int index) const {
  LoadBuildOrder();
  if (index < 0 || index >= static_cast<int>(buildOrder_.size())) return {};
  return buildOrder_[static_cast<size_t>(index)];
}

int World::sceneCount() const {
  LoadBuildOrder();
  return static_cast<int>(buildOrder_.size());
}

void World::LoadScene(std::string name) {
  // Only the last name asked for before the frame's end is loaded.
  pendingScene_ = std::move(name);
}

void World::LoadScene(int buildIndex) {
  std::string name = SceneNameAt(buildIndex);
  if (name.empty()) {
    log::Error("Scene with build index " + std::to_string(buildIndex) +
               " is not in assets/scenes/build_order.json.");
    return;
  }
  LoadScene(std::move(name));
}

void World::ReloadScene() {
  LoadScene(activeScene_);
}

void World::DoSceneLoad() {
  std::string name = std::move(pendingScene_);
  pendingScene_.clear();
  // The count goes on only for the same name, even if it was asked for again by hand; another name
  // starts at 1.
  const int attempt = sceneRetry_ && sceneRetry_->name == name ? sceneRetry_->attempt + 1 : 1;
  sceneRetry_.reset();
  if (LoadSceneNow(name)) return;
  // A screen change that fails for good would strand the player on the old screen.
  if (attempt >= kSceneLoadAttempts) {
    log::Error("Scene \"" + name + "\" did not open after " + std::to_string(attempt) +
               " attempts; giving up.");
    return;
  }
  // Failed attempts 1 to 5 wait 0.5, 1, 2, 4 and 8 seconds; the sixth gives up above. The wait is
  // measured in unscaled time, so it also passes while timeScale is 0.
  const double delay = std::min(0.5 * static_cast<double>(1 << (attempt - 1)), 8.0);
  char text[32];
  std::snprintf(text, sizeof text, "%g", delay);
  log::Warning("Scene \"" + name + "\" will be tried again in " + text + " s (attempt " +
               std::to_string(attempt + 1) + " of " + std::to_string(kSceneLoadAttempts) + ").");
  sceneRetry_ = SceneRetry{name, attempt, time_.unscaledTime + delay};
}

int World::AddSceneLoadedListener(std::function<void(const std::string&)> listener) {
  sceneListeners_.emplace_back(nextHookId_, std::move(listener));
  return nextHookId_++;
}

void World::RemoveSceneLoadedListener(int id) {
  std::erase_if(sceneListeners_, [id](auto& p) { return p.first == id; });
}

bool World::LoadSceneNow(const std::string& name) {
  CurrentScope scope(this);
  std::string error;
  // The new tree is built before the old one is touched, so a layout with errors leaves the
  // current scene running.
  auto tree = layouts_->BuildScene(name, error);
  if (!tree) {
    log::Error("Scene \"" + name + "\" did not open: " + error);
    return false;
  }
  // The old scene goes, except what lives for the whole run.
  for (auto& r : sceneRoots_) Destroy(r.get());
  // Flushed now rather than at the frame's end, so the old objects have had their callbacks and
  // are gone before the new ones are attached.
  ProcessDestroys();
  activeScene_ = name;
  layouts_->Attach(std::move(*tree), nullptr);
  // A copy is walked so that listeners may add or remove listeners; one removed during this walk
  // is still called this time.
  auto listeners = sceneListeners_;
  for (auto& [id, l] : listeners) l(name);
  return true;
}

}  // namespace kivo
