/*
 * Connects one world to the screen, sound and UI, and gives the automation driver its way into
 * that UI. Open comes first: it stores the world that the drawing, screenshot and hook methods
 * use, and it decides whether there is a window. From then on an empty window_ is the single mark
 * of a headless run, which the other methods test or do not need to.
 */
#include "app/presentation.h"

#include "accounts/responsive_text.h"
#include "engine/anim/tween.h"
#include "engine/audio/audio_system.h"
#include "engine/render/offscreen.h"
#include "engine/render/window.h"
#include "engine/runtime/log.h"
#include "engine/runtime/settings.h"
#include "engine/text/localization.h"
#include "engine/ui/dropdown.h"
#include "engine/ui/event_system.h"
#include "engine/ui/input_field.h"

namespace kivo {

namespace {

class SdlPresentation : public Presentation {
 public:
  bool Open(World& world, bool headless, int width, int height) override {
    world_ = &world;
    ui::Install(world);
    anim::Install(world);
    auto& texts = text::Localization::Shared();
    std::string locale = Settings::Current().GetOr("locale", "EN");
    if (!texts.SelectLocale(locale))
      log::Warning("Unknown locale " + locale + "; keeping the default.");
    // Screen-shape decisions of the layouts follow the window, or the screenshot size.
    ResponsiveText::screenSize = [this, width, height] {
      // window_ is tested at each call because it is still empty when this function is stored.
      return window_ ? window_->Size()
                     : Vec2{static_cast<float>(width), static_cast<float>(height)};
    };
    if (headless) return true;
    window_ = std::make_unique<Window>();
    WindowSettings ws;
    ws.width = width;
    ws.height = height;
    if (!window_->Open(ws)) {
      log::Warning("No window could open; running headless.");
      // Dropping the window that failed makes every later check take the headless path, and Open
      // still succeeds.
      window_.reset();
    }
    // A headless run plays nothing, and never waits for a sound device. With a window the
    // device opens in the background, after the window's own SDL start-up has run.
    if (window_) AudioSystem::OpenDevice(world);
    return true;
  }
  bool HasWindow() const override { return window_ != nullptr; }
  // Without a window nothing can be closed, so the answer stays true.
  bool PumpEvents() override { return !window_ || window_->PumpEvents(*world_); }
  void Present() override {
    if (!window_) return;
    window_->RenderFrame(*world_);
    window_->Present();
  }
  bool Screenshot(const std::string& path, int width, int height) override {
    // Renders at the requested size from the world itself, so it needs no window.
    if (!RenderToPng(*world_, width, height, path)) {
      log::Error("The screenshot " + path + " could not be written.");
      return false;
    }
    log::Info("Screenshot written: " + path);
    return true;
  }
  DriverHooks Hooks() override {
    DriverHooks h;
    // The hooks copy the world pointer, not this object, so they must be taken after Open and not
    // used once the world is gone.
    World* w = world_;
    h.tap = [w](Object& o) { return ui::Tap(*w, o); };
    h.type = [w](Object& o, const std::string& text) {
      auto* field = o.GetComponent<ui::InputField>();
      return field && ui::TypeInto(*w, *field, text);
    };
    h.choose = [](Object& o, const std::string& text) {
      auto* list = o.GetComponent<ui::Dropdown>();
      if (!list) return false;
      // The text must match exactly, and the first of several equal options is chosen.
      for (size_t i = 0; i < list->options.size(); ++i)
        if (list->options[i].text == text) {
          list->SetValue(static_cast<int>(i));
          return true;
        }
      return false;
    };
    h.isVisible = [](Object& o) { return ui::IsVisible(o); };
    h.textOf = [](Object& o) { return ui::TextOf(o); };
    return h;
  }

 private:
  // Not owned; the caller keeps the world alive while this object uses it.
  World* world_ = nullptr;
  std::unique_ptr<Window> window_;

 public:
  // The stored function captures this object, so it is removed here, before window_ is destroyed.
  ~SdlPresentation() override { ResponsiveText::screenSize = nullptr; }
};

}  // namespace

std::unique_ptr<Presentation> MakePresentation() {
  return std::make_unique<SdlPresentation>();
}

}  // namespace kivo
