#pragma once
// The presentation layer as the app loop sees it: window or none, the renderer, the UI
// toolkit's event system, tweens, animators and audio, installed into one world.
#include <memory>
#include <optional>
#include <string>

#include "engine/automation/driver.h"
#include "engine/runtime/world.h"

namespace kivo {

class Presentation {
 public:
  virtual ~Presentation() = default;
  // Installs the engine modules into the world; opens a window unless headless.
  virtual bool Open(World& world, bool headless, int width, int height) = 0;
  virtual bool HasWindow() const = 0;
  // Feeds window events to the world's input; false when the user closed the window.
  virtual bool PumpEvents() = 0;
  // Draws the frame to the window (nothing headless).
  virtual void Present() = 0;
  virtual bool Screenshot(const std::string& path, int width, int height) = 0;
  // The driver's view of the UI: tap, type, visibility and text.
  virtual DriverHooks Hooks() = 0;
};

std::unique_ptr<Presentation> MakePresentation();

}  // namespace kivo
