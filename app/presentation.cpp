#include "app/presentation.h"

#include "engine/runtime/log.h"

namespace kivo {

namespace {

// Until the renderer and UI toolkit are wired in: headless, no drawing.
class HeadlessPresentation : public Presentation {
 public:
  bool Open(World& world, bool, int, int) override {
    world_ = &world;
    return true;
  }
  bool HasWindow() const override { return false; }
  bool PumpEvents() override { return true; }
  void Present() override {}
  bool Screenshot(const std::string&, int, int) override {
    log::Error("Screenshots need the renderer.");
    return false;
  }
  DriverHooks Hooks() override { return {}; }

 private:
  World* world_ = nullptr;
};

}  // namespace

std::unique_ptr<Presentation> MakePresentation() { return std::make_unique<HeadlessPresentation>(); }

}  // namespace kivo
