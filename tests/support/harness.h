#pragma once
// Headless test harness: a world on a virtual clock with a temporary data folder, frame
// stepping, time advance, waits for real events bounded by the real clock, lookups by path
// and log capture.
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "engine/runtime/log.h"
#include "engine/runtime/world.h"
#include "engine/store/local_store.h"

namespace kivo::test {

class Harness {
 public:
  explicit Harness(std::string assetsDir = KIVO_ASSETS_DIR);
  ~Harness();

  World& world() { return *world_; }
  VirtualClock& clock() { return *clock_; }
  LogCapture& log() { return log_; }
  // A store in the temporary data folder, installed as the run's store.
  LocalStore& store() { return *store_; }
  // Closes and reopens the store, as a restart would.
  void ReopenStore();
  const std::filesystem::path& dataDir() const { return dataDir_; }

  // One frame after advancing the clock by dt seconds of real time.
  void Step(double dt = 1.0 / 60);
  void Frames(int n, double dt = 1.0 / 60);
  // Advances real time in frames of dt until seconds have passed.
  void Advance(double seconds, double dt = 1.0 / 60);

  // The one way a test waits for something real: a socket answer, a child process, a worker
  // thread, a file another process writes. Steps frames of DT (each moves the virtual clock by
  // DT, exactly as Step does) until COND holds, sleeping a little on the world's transfers
  // between frames, and gives up after REALSECONDS of the real clock. A busy machine makes the
  // wait longer, never red; game time moves only by the frames taken. With
  // kFollowRealClock as DT, each frame moves the virtual clock by the real time since the last.
  static constexpr double kFollowRealClock = -1;
  static constexpr double kRealWaitSeconds = 30;
  bool WaitFor(const std::function<bool()>& cond, double realSeconds = kRealWaitSeconds,
               double dt = 1.0 / 60);

  bool LoadScene(const std::string& name) { return world_->LoadSceneNow(name); }
  // Loads a layout given as text into the active scene; null with the error on failure.
  Object* LoadLayout(std::string_view json, std::string* error = nullptr);
  Object* Find(std::string_view path) { return world_->Find(path); }

 private:
  std::filesystem::path dataDir_;
  std::shared_ptr<VirtualClock> clock_;
  std::unique_ptr<LocalStore> store_;
  std::unique_ptr<World> world_;
  LogCapture log_;
};

}  // namespace kivo::test
