/*
 * Runs submitted jobs in order of arrival on a small set of threads that share one locked queue.
 * The first submission starts the threads; the pool's destructor drops queued jobs and joins the
 * threads once their current job returns.
 */
#include "engine/runtime/worker_pool.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

namespace kivo {

namespace {

std::mutex& AfterEachJobMutex() {
  static std::mutex m;
  return m;
}

std::function<void()>& AfterEachJob() {
  static std::function<void()> wake;
  return wake;
}

class WorkerPool {
 public:
  static WorkerPool& Shared() {
    static WorkerPool pool;
    return pool;
  }
  void Run(std::function<void()> job) {
    {
      std::lock_guard lock(mutex_);
      jobs_.push_back(std::move(job));
    }
    wake_.notify_one();
  }
  ~WorkerPool() {
    {
      std::lock_guard lock(mutex_);
      stop_ = true;
      jobs_.clear();
    }
    wake_.notify_all();
    for (auto& t : threads_) t.join();
  }

 private:
  WorkerPool() {
    // A count of 8 gives 7 workers, 0 (unknown) still gives 1, and 16 gives 8.
    unsigned n = std::clamp(std::thread::hardware_concurrency(), 2u, 9u) - 1;
    for (unsigned i = 0; i < n; ++i) threads_.emplace_back([this] { Loop(); });
  }
  void Loop() {
    while (true) {
      std::function<void()> job;
      {
        std::unique_lock lock(mutex_);
        wake_.wait(lock, [this] { return stop_ || !jobs_.empty(); });
        if (stop_) return;
        // The job is moved out so that it runs without the queue lock and others can be added or
        // taken meanwhile.
        job = std::move(jobs_.front());
        jobs_.pop_front();
      }
      job();
      // The lock is held during the callback, so the callback must not call SetAfterEachJob
      // itself.
      std::lock_guard lock(AfterEachJobMutex());
      if (AfterEachJob()) AfterEachJob()();
    }
  }
  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::function<void()>> jobs_;
  std::vector<std::thread> threads_;
  bool stop_ = false;
};

}  // namespace

void RunOffMainLoop(std::function<void()> job) {
  WorkerPool::Shared().Run(std::move(job));
}

void SetAfterEachJob(std::function<void()> wake) {
  std::lock_guard lock(AfterEachJobMutex());
  AfterEachJob() = std::move(wake);
}

}  // namespace kivo
