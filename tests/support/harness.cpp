#include "tests/support/harness.h"

#include <random>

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

bool Harness::RunUntil(const std::function<bool()>& cond, double maxSeconds, double dt) {
  for (double t = 0; t <= maxSeconds; t += dt) {
    if (cond()) return true;
    Step(dt);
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
