#pragma once
// Tasks: C++20 coroutines owned by a component and stepped by the main loop.
//
//   Task<> Blink() {
//     while (true) { co_await WaitSeconds(0.5); Toggle(); }
//   }
//   StartTask(Blink());
//
// A task runs at once up to its first wait. Awaitables: WaitSeconds (game time),
// WaitRealSeconds, NextFrame, WaitUntil(condition), a Future<T>, another Task<T>. When the
// owner is destroyed or its object deactivated, its tasks are destroyed and never resume.
// An exception that leaves a task is logged as an error and ends that task only.
#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace kivo {

class Component;
class TaskScheduler;

struct TaskHandle {
  uint64_t id = 0;
  explicit operator bool() const { return id != 0; }
};

// What a suspended task waits for.
struct TaskWait {
  enum class Kind { Frame, GameTime, RealTime, Condition };
  Kind kind = Kind::Frame;
  double until = 0;        // GameTime, RealTime
  int64_t afterFrame = 0;  // Frame
  std::function<bool()> condition;
  // A Future's wait: its answer may be taken between frames (TaskScheduler::ResumeAnswered).
  bool answer = false;
};

// One started task: its outermost coroutine and the innermost one that waits.
struct TaskRoot {
  uint64_t id = 0;
  Component* owner = nullptr;
  TaskScheduler* scheduler = nullptr;
  std::coroutine_handle<> handle;
  std::coroutine_handle<> leaf;
  TaskWait wait;
  bool finished = false;
  bool running = false;
  bool cancelled = false;
  std::exception_ptr error;
};

namespace detail {
// The task being stepped; awaitables record their wait on it.
TaskRoot*& CurrentTask();
void SuspendOn(std::coroutine_handle<> h, TaskWait wait);

struct PromiseBase {
  std::coroutine_handle<> continuation;
  std::exception_ptr exception;

  std::suspend_always initial_suspend() noexcept { return {}; }
  struct FinalAwaiter {
    bool await_ready() noexcept { return false; }
    template <class P>
    std::coroutine_handle<> await_suspend(std::coroutine_handle<P> h) noexcept {
      auto& p = h.promise();
      if (p.continuation) return p.continuation;
      if (TaskRoot* root = CurrentTask()) {
        root->finished = true;
        root->error = p.exception;
      }
      return std::noop_coroutine();
    }
    void await_resume() noexcept {}
  };
  FinalAwaiter final_suspend() noexcept { return {}; }
  void unhandled_exception() { exception = std::current_exception(); }
};
}  // namespace detail

template <class T = void>
class Task;

namespace detail {

template <class T>
struct ValuePromise : PromiseBase {
  std::optional<T> value;
  Task<T> get_return_object();
  template <class U>
  void return_value(U&& v) {
    value.emplace(std::forward<U>(v));
  }
};

struct VoidPromise : PromiseBase {
  Task<void> get_return_object();
  void return_void() {}
};

// Owns a coroutine frame and makes it awaitable; Task<T> adds how its result is taken.
template <class P>
class TaskFrame {
 public:
  TaskFrame() = default;
  explicit TaskFrame(std::coroutine_handle<P> h) : h_(h) {}
  TaskFrame(TaskFrame&& o) noexcept : h_(std::exchange(o.h_, {})) {}
  TaskFrame& operator=(TaskFrame&& o) noexcept {
    if (this != &o) {
      if (h_) h_.destroy();
      h_ = std::exchange(o.h_, {});
    }
    return *this;
  }
  ~TaskFrame() {
    if (h_) h_.destroy();
  }

  bool await_ready() const noexcept { return !h_ || h_.done(); }
  std::coroutine_handle<> await_suspend(std::coroutine_handle<> parent) noexcept {
    h_.promise().continuation = parent;
    return h_;
  }
  std::coroutine_handle<> Release() { return std::exchange(h_, {}); }

 protected:
  void RethrowIfFailed() const {
    if (h_.promise().exception) std::rethrow_exception(h_.promise().exception);
  }
  std::coroutine_handle<P> h_;
};

}  // namespace detail

template <class T>
class [[nodiscard]] Task : public detail::TaskFrame<detail::ValuePromise<T>> {
 public:
  using promise_type = detail::ValuePromise<T>;
  using detail::TaskFrame<promise_type>::TaskFrame;
  T await_resume() {
    this->RethrowIfFailed();
    return std::move(*this->h_.promise().value);
  }
};

template <>
class [[nodiscard]] Task<void> : public detail::TaskFrame<detail::VoidPromise> {
 public:
  using promise_type = detail::VoidPromise;
  using detail::TaskFrame<promise_type>::TaskFrame;
  void await_resume() { RethrowIfFailed(); }
};

namespace detail {
template <class T>
Task<T> ValuePromise<T>::get_return_object() {
  return Task<T>(std::coroutine_handle<ValuePromise<T>>::from_promise(*this));
}
inline Task<void> VoidPromise::get_return_object() {
  return Task<void>(std::coroutine_handle<VoidPromise>::from_promise(*this));
}
}  // namespace detail

// Awaitables. Each records what the task waits for; the scheduler resumes it when that holds.
struct WaitSeconds {
  double seconds;
  bool await_ready() const noexcept { return false; }
  void await_suspend(std::coroutine_handle<> h);
  void await_resume() const noexcept {}
};

struct WaitRealSeconds {
  double seconds;
  bool await_ready() const noexcept { return false; }
  void await_suspend(std::coroutine_handle<> h);
  void await_resume() const noexcept {}
};

struct NextFrame {
  bool await_ready() const noexcept { return false; }
  void await_suspend(std::coroutine_handle<> h);
  void await_resume() const noexcept {}
};

// The condition is moved out once used: GCC 12 may destroy a temporary awaitable twice, and
// an emptied std::function survives that.
struct WaitUntil {
  std::function<bool()> condition;
  bool await_ready() {
    if (!condition || !condition()) return false;
    condition = nullptr;
    return true;
  }
  void await_suspend(std::coroutine_handle<> h);
  void await_resume() const noexcept {}
};

// A condition that an arriving answer makes true (what a request's callback sets): checked
// between frames as well as once a frame, like a Future, so the answer is taken as it arrives.
struct WaitForAnswer : WaitUntil {
  explicit WaitForAnswer(std::function<bool()> c) : WaitUntil{std::move(c)} {}
  void await_suspend(std::coroutine_handle<> h);
};

// A result that another part completes on the main loop (an HTTP answer, a platform
// callback handed over to the main loop). Awaiting moves the value out, so an answer body is
// never held twice: await a future once, and read Value() instead where several readers need it.
template <class T>
class Future {
 public:
  struct State {
    std::optional<T> value;
  };
  Future() : state_(std::make_shared<State>()) {}
  explicit Future(std::shared_ptr<State> s) : state_(std::move(s)) {}
  bool Ready() const { return state_->value.has_value(); }
  const T& Value() const { return *state_->value; }

  bool await_ready() const noexcept { return Ready(); }
  void await_suspend(std::coroutine_handle<> h) {
    auto s = state_;
    detail::SuspendOn(h, {TaskWait::Kind::Condition, 0, 0, [s] { return s->value.has_value(); },
                          /*answer=*/true});
  }
  T await_resume() const { return std::move(*state_->value); }

 private:
  std::shared_ptr<State> state_;
};

template <class T>
class FutureSource {
 public:
  FutureSource() : state_(std::make_shared<typename Future<T>::State>()) {}
  Future<T> GetFuture() const { return Future<T>(state_); }
  void Resolve(T value) {
    if (!state_->value) state_->value.emplace(std::move(value));
  }
  bool Resolved() const { return state_->value.has_value(); }

 private:
  std::shared_ptr<typename Future<T>::State> state_;
};

class Time;

// Owns every started task; the world steps it once a frame.
class TaskScheduler {
 public:
  explicit TaskScheduler(const Time& time) : time_(time) {}
  ~TaskScheduler();

  TaskHandle Start(Component* owner, Task<> task);
  void Stop(TaskHandle handle);
  void StopOwner(Component* owner);
  void StopAll();
  // Resumes every task whose wait holds.
  void Tick();
  // Between frames: resumes only the tasks whose awaited Future holds its value, so an answer
  // that arrives while the loop waits for the next frame is taken at once. Every other wait
  // (a frame, a time, a condition) still waits for a frame's Tick.
  void ResumeAnswered();
  size_t Count() const { return roots_.size(); }
  const Time& time() const { return time_; }

 private:
  void Resume(TaskRoot& root);
  void Finish(TaskRoot& root);
  void Sweep();
  void Walk(bool answersOnly);
  const Time& time_;
  std::vector<std::unique_ptr<TaskRoot>> roots_;
  uint64_t nextId_ = 1;
  bool needsSweep_ = false;
  bool ticking_ = false;
};

}  // namespace kivo
