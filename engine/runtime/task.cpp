/*
 * Runs coroutines as tasks on a frame loop. Start takes over a coroutine's frame and resumes it at
 * once; when it awaits, SuspendOn records the innermost coroutine and its wait on the current
 * TaskRoot. Walk later tests those waits and resumes the tasks that are ready. Stopping only marks
 * a task as cancelled, and Sweep destroys its frame when no walk is under way and the task is not
 * running.
 */
#include "engine/runtime/task.h"

#include <algorithm>

#include "engine/runtime/log.h"
#include "engine/runtime/time.h"

namespace kivo {

namespace detail {

TaskRoot*& CurrentTask() {
  static TaskRoot* current = nullptr;
  return current;
}

void SuspendOn(std::coroutine_handle<> h, TaskWait wait) {
  TaskRoot* root = CurrentTask();
  if (!root) {
    log::Error("A task awaited outside the task scheduler; it will never resume.");
    return;
  }
  const Time& t = root->scheduler->time();
  // Turns a relative wait into an absolute one: WaitSeconds with 0.5 at game time 12.0 stores
  // 12.5. A wait for the next frame made in frame 7 stores 7 and holds from frame 8.
  switch (wait.kind) {
    case TaskWait::Kind::GameTime:
      wait.until += t.time;
      break;
    case TaskWait::Kind::RealTime:
      wait.until += t.unscaledTime;
      break;
    case TaskWait::Kind::Frame:
      wait.afterFrame = t.frameCount;
      break;
    case TaskWait::Kind::Condition:
      break;
  }
  // Only the leaf changes here; root->handle stays on the outermost coroutine, the one Sweep
  // destroys.
  root->leaf = h;
  root->wait = std::move(wait);
}

}  // namespace detail

void WaitSeconds::await_suspend(std::coroutine_handle<> h) {
  detail::SuspendOn(h, {TaskWait::Kind::GameTime, seconds, 0, {}});
}
void WaitRealSeconds::await_suspend(std::coroutine_handle<> h) {
  detail::SuspendOn(h, {TaskWait::Kind::RealTime, seconds, 0, {}});
}
void NextFrame::await_suspend(std::coroutine_handle<> h) {
  detail::SuspendOn(h, {TaskWait::Kind::Frame, 0, 0, {}});
}
void WaitUntil::await_suspend(std::coroutine_handle<> h) {
  detail::SuspendOn(h, {TaskWait::Kind::Condition, 0, 0, std::move(condition)});
}
void WaitForAnswer::await_suspend(std::coroutine_handle<> h) {
  detail::SuspendOn(h, {TaskWait::Kind::Condition, 0, 0, std::move(condition), /*answer=*/true});
}

TaskScheduler::~TaskScheduler() {
  StopAll();
}

TaskHandle TaskScheduler::Start(Component* owner, Task<> task) {
  // From here the frame belongs to the root, and the Task's destructor no longer destroys it.
  auto handle = task.Release();
  if (!handle) return {};
  auto root = std::make_unique<TaskRoot>();
  root->id = nextId_++;
  root->owner = owner;
  root->scheduler = this;
  root->handle = handle;
  root->leaf = handle;
  // The first step may start more tasks and make roots_ reallocate; the TaskRoot itself stays
  // where it is, so this pointer holds.
  TaskRoot* raw = root.get();
  roots_.push_back(std::move(root));
  Resume(*raw);
  if (raw->finished || raw->cancelled) needsSweep_ = true;
  // The id is copied before Sweep, which may free the root of a task that finished at once. Such a
  // handle matches no task later, and stopping it does nothing.
  TaskHandle out{raw->id};
  Sweep();
  return out;
}

void TaskScheduler::Resume(TaskRoot& root) {
  TaskRoot*& current = detail::CurrentTask();
  // Steps can nest, since a running task may start another; the outer task must be current again
  // before it awaits.
  TaskRoot* saved = current;
  current = &root;
  root.running = true;
  root.leaf.resume();
  root.running = false;
  current = saved;
  // The exception is rethrown only to read its message. Catching it here keeps it from reaching
  // the loop and the other tasks.
  if (root.finished && root.error) {
    try {
      std::rethrow_exception(root.error);
    } catch (const std::exception& e) {
      log::Error(std::string("A task ended with an exception: ") + e.what());
    } catch (...) {
      log::Error("A task ended with an exception.");
    }
    root.error = nullptr;
  }
}

void TaskScheduler::Stop(TaskHandle handle) {
  for (auto& r : roots_)
    if (r->id == handle.id) {
      r->cancelled = true;
      needsSweep_ = true;
    }
  Sweep();
}

void TaskScheduler::StopOwner(Component* owner) {
  bool any = false;
  for (auto& r : roots_)
    if (r->owner == owner && !r->cancelled) {
      r->cancelled = true;
      any = true;
    }
  if (any) {
    needsSweep_ = true;
    Sweep();
  }
}

void TaskScheduler::StopAll() {
  for (auto& r : roots_) r->cancelled = true;
  needsSweep_ = true;
  Sweep();
}

void TaskScheduler::Sweep() {
  // While Tick walks the list, removal waits for the end of the walk.
  if (!needsSweep_ || ticking_) return;
  // Cleared first, because the loop below sets it again for a cancelled task that is still
  // running.
  needsSweep_ = false;
  // A running task's frame is destroyed once it is back at a suspension point.
  std::vector<std::unique_ptr<TaskRoot>> dead;
  for (auto& r : roots_)
    if ((r->finished || r->cancelled) && !r->running)
      dead.push_back(std::move(r));
    else if (r->finished || r->cancelled)
      needsSweep_ = true;
  // The list is tidied before frames are destroyed, as destructors of a frame's locals may call
  // back into the scheduler. Destroying the outermost frame also destroys the nested tasks it
  // holds.
  std::erase(roots_, nullptr);
  for (auto& r : dead) r->handle.destroy();
}

void TaskScheduler::Tick() {
  Walk(false);
}

void TaskScheduler::ResumeAnswered() {
  // A task that awaits inside another task's step is resumed by that step.
  if (ticking_) return;
  Walk(true);
}

void TaskScheduler::Walk(bool answersOnly) {
  ticking_ = true;
  // Indexing survives a reallocation when a step starts new tasks. Fixing n leaves those tasks for
  // the next walk, as Start has already run them to their first wait.
  for (size_t i = 0, n = roots_.size(); i < n && i < roots_.size(); ++i) {
    TaskRoot* r = roots_[i].get();
    if (!r || r->finished || r->cancelled || r->running) continue;
    if (answersOnly && !r->wait.answer) continue;
    bool ready = false;
    switch (r->wait.kind) {
      case TaskWait::Kind::Frame:
        ready = time_.frameCount > r->wait.afterFrame;
        break;
      case TaskWait::Kind::GameTime:
        // The tolerance absorbs rounding in summed frame times: ten steps of 0.1 add up to
        // slightly under 1.0, yet a wait until 1.0 is over.
        ready = time_.time >= r->wait.until - 1e-9;
        break;
      case TaskWait::Kind::RealTime:
        ready = time_.unscaledTime >= r->wait.until - 1e-9;
        break;
      case TaskWait::Kind::Condition:
        // An empty condition counts as met, so such a task resumes at the next walk that tests it.
        ready = !r->wait.condition || r->wait.condition();
        break;
    }
    if (!ready) continue;
    Resume(*r);
    if (r->finished || r->cancelled) needsSweep_ = true;
  }
  ticking_ = false;
  Sweep();
}

}  // namespace kivo
