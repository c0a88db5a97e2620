/*
 * Owns the SDL window and renderer, and translates SDL events into calls on Input. Open must
 * succeed before frames can be drawn; after that a frame is PumpEvents, RenderFrame, then Present.
 * Pointer positions pass through WindowToCanvas, and mouse and fingers share one set of small ids,
 * tracked by mouseDown_ and fingers_. Quit is a flag that stays set once raised.
 */
#include "engine/render/window.h"

#include <SDL.h>

#include "engine/runtime/log.h"
#include "engine/runtime/world.h"

namespace kivo {

// Several SDL keys may share one result, such as Escape and the Android back button. When this
// returns false, the output is left untouched and must not be read.
bool MapKey(int sdlKeycode, Key& out) {
  switch (sdlKeycode) {
    case SDLK_ESCAPE:
    case SDLK_AC_BACK:
      out = Key::Back;
      return true;
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
      out = Key::Enter;
      return true;
    case SDLK_TAB:
      out = Key::Tab;
      return true;
    case SDLK_BACKSPACE:
      out = Key::Backspace;
      return true;
    case SDLK_LEFT:
      out = Key::Left;
      return true;
    case SDLK_RIGHT:
      out = Key::Right;
      return true;
    case SDLK_UP:
      out = Key::Up;
      return true;
    case SDLK_DOWN:
      out = Key::Down;
      return true;
    case SDLK_DELETE:
      out = Key::Delete;
      return true;
    case SDLK_HOME:
      out = Key::Home;
      return true;
    case SDLK_END:
      out = Key::End;
      return true;
    default:
      return false;
  }
}

Vec2 Window::Size() const {
  int w = 0, h = 0;
  if (window_) SDL_GetWindowSize(window_, &w, &h);
  return {static_cast<float>(w), static_cast<float>(h)};
}

Window::~Window() {
  // Teardown runs in the reverse order of Open: the Renderer was built on the SDL renderer, which
  // in turn draws into the window.
  renderer_.reset();
  if (sdl_) SDL_DestroyRenderer(sdl_);
  if (window_) SDL_DestroyWindow(window_);
  if (ownsVideo_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

bool Window::Open(const WindowSettings& settings) {
  if (window_) return true;
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    log::Error(std::string("render: no display for a window: ") + SDL_GetError());
    return false;
  }
  ownsVideo_ = true;
  // Touch and mouse arrive separately; do not let SDL synthesise one from the other.
  SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
  SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
  window_ = SDL_CreateWindow(settings.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                             settings.width, settings.height,
                             SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  if (!window_) {
    log::Error(std::string("render: cannot open the window: ") + SDL_GetError());
    return false;
  }
  uint32_t flags = SDL_RENDERER_ACCELERATED | (settings.vsync ? SDL_RENDERER_PRESENTVSYNC : 0);
  sdl_ = SDL_CreateRenderer(window_, -1, flags);
  if (!sdl_) {
    log::Warning(std::string("render: no accelerated renderer, drawing in software: ") +
                 SDL_GetError());
    // A second try in software lets the app run on machines without an accelerated driver.
    sdl_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
  }
  if (!sdl_) {
    log::Error(std::string("render: cannot create a renderer: ") + SDL_GetError());
    return false;
  }
  renderer_ = std::make_unique<Renderer>(sdl_);
  SDL_StartTextInput();
  return true;
}

Vec2 Window::WindowToCanvas(float x, float y) const {
  // The sizes start at 1 so that, with no window, both scales come out as 1 and nothing is divided
  // by zero.
  int ww = 1, wh = 1, ow = 1, oh = 1;
  if (window_) SDL_GetWindowSize(window_, &ww, &wh);
  if (sdl_)
    SDL_GetRendererOutputSize(sdl_, &ow, &oh);
  else {
    ow = ww;
    oh = wh;
  }
  // High-density displays give more output pixels than window points.
  float sx = ww > 0 ? static_cast<float>(ow) / ww : 1,
        sy = wh > 0 ? static_cast<float>(oh) / wh : 1;
  // A 450x800 window with a 900x1600 output has scale 2, so point (100, 50) becomes output pixel
  // (200, 100) before the viewport maps it to the canvas.
  return CanvasViewport::Fit(ow, oh).ToCanvas({x * sx, y * sy});
}

// Only a finger-down event claims an id. A move or release of a finger that is not in the map
// gives -1, and the caller drops it.
int Window::FingerSlot(int64_t sdlFinger, bool claim) {
  if (auto it = fingers_.find(sdlFinger); it != fingers_.end()) return it->second;
  if (!claim) return -1;
  // The lowest free id; 0 is taken while the mouse is held.
  for (int id = 0;; ++id) {
    // With the mouse held and one finger on id 1, the next finger gets 2. The search ends because
    // the map holds finitely many fingers.
    if (id == 0 && mouseDown_) continue;
    bool used = false;
    for (auto& [k, v] : fingers_) used = used || v == id;
    if (!used) return fingers_[sdlFinger] = id;
  }
}

void Window::HandleEvent(const SDL_Event& e, Input& input) {
  switch (e.type) {
    case SDL_QUIT:
      quit_ = true;
      break;
    case SDL_MOUSEBUTTONDOWN:
      // Events marked SDL_TOUCH_MOUSEID are made by SDL from touches, which already arrive as
      // finger events; taking both would press twice.
      if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) break;
      mouseDown_ = true;
      input.PointerDown(
          0, WindowToCanvas(static_cast<float>(e.button.x), static_cast<float>(e.button.y)));
      break;
    case SDL_MOUSEMOTION:
      // Movement without a held button is ignored, so hovering never reaches the input as a drag.
      if (e.motion.which == SDL_TOUCH_MOUSEID || !mouseDown_) break;
      input.PointerMove(
          0, WindowToCanvas(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y)));
      break;
    case SDL_MOUSEBUTTONUP:
      if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT || !mouseDown_)
        break;
      mouseDown_ = false;
      input.PointerUp(
          0, WindowToCanvas(static_cast<float>(e.button.x), static_cast<float>(e.button.y)));
      break;
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: {
      int ww = 1, wh = 1;
      if (window_) SDL_GetWindowSize(window_, &ww, &wh);
      // SDL gives finger positions as fractions of the window, so 0.5 across a width of 450
      // becomes 225 before conversion.
      Vec2 p = WindowToCanvas(e.tfinger.x * ww, e.tfinger.y * wh);
      int id = FingerSlot(e.tfinger.fingerId, e.type == SDL_FINGERDOWN);
      if (id < 0) break;
      if (e.type == SDL_FINGERDOWN)
        input.PointerDown(id, p);
      else if (e.type == SDL_FINGERMOTION)
        input.PointerMove(id, p);
      else {
        input.PointerUp(id, p);
        // The id is freed only after the release is delivered, and the next finger down can then
        // reuse it.
        fingers_.erase(e.tfinger.fingerId);
      }
      break;
    }
    case SDL_KEYDOWN: {
      Key key;
      // The repeat flag is not looked at, so a held key comes through again for each repeat SDL
      // sends.
      if (MapKey(e.key.keysym.sym, key)) input.KeyPressed(key);
      break;
    }
    case SDL_TEXTINPUT:
      input.TextEntered(e.text.text);
      break;
    case SDL_MOUSEWHEEL: {
      int mx = 0, my = 0;
      // The pointer position is read from the mouse state, because the wheel fields used here
      // carry only the scroll amounts.
      SDL_GetMouseState(&mx, &my);
      // SDL marks reversed ("natural") scrolling as flipped; multiplying by -1 gives the input one
      // sign convention.
      float dir = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.0f : 1.0f;
      input.Wheel(WindowToCanvas(static_cast<float>(mx), static_cast<float>(my)),
                  {dir * e.wheel.preciseX, dir * e.wheel.preciseY});
      break;
    }
    case SDL_WINDOWEVENT:
      if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST && mouseDown_) {
        // A release outside the window never arrives: end the press.
        mouseDown_ = false;
        // The press is cancelled, not released. A button-up that still arrives later is ignored
        // because mouseDown_ is already false.
        input.PointerCancel(0);
      }
      break;
    default:
      break;
  }
}

bool Window::PumpEvents(World& world) {
  SDL_Event e;
  while (SDL_PollEvent(&e)) HandleEvent(e, world.input());
  // The whole queue is drained even after a quit event, and later calls keep returning false.
  return !quit_;
}

void Window::RenderFrame(World& world) {
  if (!renderer_) return;
  renderer_->Render(world);
}

void Window::Present() {
  if (sdl_) SDL_RenderPresent(sdl_);
}

}  // namespace kivo
