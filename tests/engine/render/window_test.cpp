/*
 * Turns hand-made SDL events into input through a real Window and checks what the world's Input
 * then reports, along with the mapping from SDL key codes to Key. Events go through HandleEvent
 * first, and the results are read only after Input::BeginFrame, so each group of events is judged
 * as one frame. The quit request stays on the Window itself and needs no BeginFrame.
 */
#include "engine/render/window.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include "engine/runtime/world.h"

namespace kivo {
namespace {

TEST(Keys, SdlKeysMapToTheScreensKeys) {
  struct Case {
    int sdl;
    Key key;
  };
  for (const Case& c :
       {Case{SDLK_ESCAPE, Key::Back}, Case{SDLK_AC_BACK, Key::Back}, Case{SDLK_RETURN, Key::Enter},
        Case{SDLK_KP_ENTER, Key::Enter}, Case{SDLK_TAB, Key::Tab},
        Case{SDLK_BACKSPACE, Key::Backspace}, Case{SDLK_LEFT, Key::Left},
        Case{SDLK_RIGHT, Key::Right}, Case{SDLK_DELETE, Key::Delete}, Case{SDLK_HOME, Key::Home},
        Case{SDLK_END, Key::End}}) {
    // Starts as a real key, so a MapKey that returned true without writing k would show in the
    // cases that expect another key.
    Key k = Key::Tab;
    EXPECT_TRUE(MapKey(c.sdl, k)) << c.sdl;
    EXPECT_EQ(k, c.key) << c.sdl;
  }
  Key k;
  EXPECT_FALSE(MapKey(SDLK_a, k));
}

// The dummy video driver (set for every test) gives a real window without a display.
TEST(WindowEvents, MouseTouchKeysAndTextReachTheWorldInCanvasUnits) {
  Window window;
  ASSERT_TRUE(window.Open({.title = "Kivo", .width = 450, .height = 800, .vsync = false}));
  World world;
  Input& input = world.input();

  SDL_Event e{};
  e.type = SDL_MOUSEBUTTONDOWN;
  e.button.button = SDL_BUTTON_LEFT;
  e.button.x = 225;
  e.button.y = 200;
  window.HandleEvent(e, input);
  input.BeginFrame();
  ASSERT_EQ(input.touchCount(), 1);
  EXPECT_TRUE(input.PointerPressedThisFrame());
  // Half of 450 pixels across is half the canvas width, 720 of 1440. 200 of 800 pixels down leaves
  // three quarters below, 0.75 * 2560 = 1920.
  EXPECT_NEAR(input.PointerPosition().x, 720, 0.5);
  EXPECT_NEAR(input.PointerPosition().y, 1920, 0.5);  // y up from the bottom

  // SDL_Event is a union, so it is cleared before each change of type to keep old bytes out of the
  // new event.
  e = {};
  e.type = SDL_MOUSEBUTTONUP;
  e.button.button = SDL_BUTTON_LEFT;
  e.button.x = 225;
  e.button.y = 200;
  window.HandleEvent(e, input);
  // A finger while the mouse is up takes id 0, a second finger id 1.
  e = {};
  e.type = SDL_FINGERDOWN;
  e.tfinger.fingerId = 77;
  // SDL gives finger positions as fractions of the window with y down, so y = 1.0 is the bottom
  // edge and becomes canvas y 0.
  e.tfinger.x = 0.5f;
  e.tfinger.y = 1.0f;
  window.HandleEvent(e, input);
  e.tfinger.fingerId = 78;
  e.tfinger.x = 0.0f;
  window.HandleEvent(e, input);
  e = {};
  e.type = SDL_KEYDOWN;
  e.key.keysym.sym = SDLK_ESCAPE;
  window.HandleEvent(e, input);
  e = {};
  e.type = SDL_TEXTINPUT;
  SDL_strlcpy(e.text.text, "é", sizeof(e.text.text));
  window.HandleEvent(e, input);
  input.BeginFrame();
  EXPECT_TRUE(input.BackPressed());
  EXPECT_EQ(input.TextThisFrame(), "é");
  bool sawZero = false, sawOne = false;
  // The mouse release belongs to the same frame, so the phase is matched as well as the id to pick
  // out the new finger.
  for (const Touch& t : input.touches()) {
    if (t.fingerId == 0 && t.phase == TouchPhase::Began) {
      sawZero = true;
      EXPECT_NEAR(t.position.x, 720, 0.5);
      EXPECT_NEAR(t.position.y, 0, 0.5);
    }
    if (t.fingerId == 1 && t.phase == TouchPhase::Began) {
      sawOne = true;
      EXPECT_NEAR(t.position.x, 0, 0.5);
    }
  }
  EXPECT_TRUE(sawZero);
  EXPECT_TRUE(sawOne);

  EXPECT_FALSE(window.quitRequested());
  e = {};
  e.type = SDL_QUIT;
  window.HandleEvent(e, input);
  EXPECT_TRUE(window.quitRequested());
  window.RenderFrame(world);  // draws and presents without a display
  window.Present();
}

}  // namespace
}  // namespace kivo
