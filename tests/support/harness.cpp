#include "tests/support/harness.h"

#include <chrono>
#include <random>

#include "engine/image/sprite_cache.h"
#include "engine/net/http_client.h"
#include "engine/runtime/layout.h"
#include "rooms/money_manager.h"

namespace kivo::test {

static std::filesystem::path MakeTempDir() {
  std::random_device rd;
  auto base = std::filesystem::temp_directory_path();
  for (int i = 0; i < 100; ++i) {
    auto p = base / ("kivo-test-" + std::to_string(rd()));
    std::error_code ec;
    if (std::filesystem::create_directory(p, ec)) {
      std::filesystem::permissions(p, std::filesystem::perms::owner_all, ec);
      return p;
    }
  }
  return base;
}

Harness::Harness(std::string assetsDir)
    : dataDir_(MakeTempDir()),
      clock_(std::make_shared<VirtualClock>()),
      store_(std::make_unique<LocalStore>(dataDir_.string())),
      world_(std::make_unique<World>(std::move(assetsDir))) {
  LocalStore::Install(store_.get());
  world_->time().SetClock(clock_);
  // Class-wide state of the run starts afresh with every harness.
  MoneyManager::ResetRunState();
  // Decoded pictures are keyed by file, and each harness has its own data folder.
  pictures::Clear();
}

void Harness::ReopenStore() {
  store_.reset();
  store_ = std::make_unique<LocalStore>(dataDir_.string());
  LocalStore::Install(store_.get());
}

Harness::~Harness() {
  world_.reset();
  if (LocalStore::Current() == store_.get()) LocalStore::Install(nullptr);
  store_.reset();
  std::error_code ec;
  std::filesystem::remove_all(dataDir_, ec);
}

void Harness::Step(double dt) {
  clock_->Advance(dt);
  world_->Step();
}

void Harness::Frames(int n, double dt) {
  for (int i = 0; i < n; ++i) Step(dt);
}

void Harness::Advance(double seconds, double dt) {
  // Whole frames, and one shorter frame for the rest, so the total is exact.
  int whole = static_cast<int>(seconds / dt + 1e-9);
  Frames(whole, dt);
  double rest = seconds - whole * dt;
  if (rest > 1e-9) Step(rest);
}

bool Harness::WaitFor(const std::function<bool()>& cond, double realSeconds, double dt) {
  using Clock = std::chrono::steady_clock;
  auto last = Clock::now();
  const auto end = last + std::chrono::duration_cast<Clock::duration>(
                              std::chrono::duration<double>(realSeconds));
  auto& http = net::HttpClient::For(*world_);
  // At least one frame: a request asked for in this frame leaves in the next.
  while (Clock::now() < end) {
    auto now = Clock::now();
    Step(dt == kFollowRealClock ? std::chrono::duration<double>(now - last).count() : dt);
    last = now;
    if (cond()) return true;
    // Answers from another thread or process need real time between frames; the transfers
    // wake this early when one of them moves.
    http.WaitForActivity(2);
  }
  return cond();
}

Object* Harness::LoadLayout(std::string_view json, std::string* error) {
  std::string err;
  auto tree = world_->layouts().BuildFromText(json, "layout", err);
  if (!tree) {
    if (error) *error = err;
    return nullptr;
  }
  auto roots = world_->layouts().Attach(std::move(*tree), nullptr);
  return roots.empty() ? nullptr : roots.front();
}

}  // namespace kivo::test
