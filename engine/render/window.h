#pragma once
// The app's window: a resizable portrait SDL window with its renderer, and the event pump
// that turns SDL's mouse, touch, keyboard and text events into the world's input (positions
// in canvas units, mouse and fingers both as touches).
#include <map>
#include <memory>
#include <string>

#include "engine/render/canvas_viewport.h"
#include "engine/render/renderer.h"
#include "engine/runtime/input.h"

struct SDL_Window;
struct SDL_Renderer;
union SDL_Event;

namespace kivo {

class World;

struct WindowSettings {
  std::string title = "Kivo";
  int width = 450;
  int height = 800;
  bool vsync = true;
};

class Window {
 public:
  Window() = default;
  ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  // Initialises SDL video and opens the window; false (logged) when there is no display.
  bool Open(const WindowSettings& settings = {});
  bool isOpen() const { return window_ != nullptr; }
  // The window's size in pixels (0 x 0 when closed).
  Vec2 Size() const;

  // Feeds every waiting event to the world's input; returns false once quit was asked.
  bool PumpEvents(World& world);
  // One SDL event (also used by tests with synthetic events).
  void HandleEvent(const SDL_Event& event, Input& input);
  bool quitRequested() const { return quit_; }
  void RequestQuit() { quit_ = true; }

  // Draws the world into the back buffer; Present shows it (once per frame).
  void RenderFrame(World& world);
  void Present();

  // Window pixels (as SDL events give them) to canvas units, through the current output.
  Vec2 WindowToCanvas(float x, float y) const;
  Renderer* renderer() { return renderer_.get(); }
  SDL_Window* sdlWindow() { return window_; }

 private:
  int FingerSlot(int64_t sdlFinger, bool claim);

  SDL_Window* window_ = nullptr;
  SDL_Renderer* sdl_ = nullptr;
  std::unique_ptr<Renderer> renderer_;
  bool quit_ = false;
  bool ownsVideo_ = false;
  bool mouseDown_ = false;
  // SDL finger ids to the small ids touches carry; the mouse is finger 0 while no finger
  // is down, so a tap and a click look alike to the screens.
  std::map<int64_t, int> fingers_;
};

// SDL's key to the runtime's, or false when the key means nothing to the screens.
bool MapKey(int sdlKeycode, Key& out);

}  // namespace kivo
