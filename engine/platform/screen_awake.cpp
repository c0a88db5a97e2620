/*
 * Counts holds so that only the first Take and the last Release reach Apply: two of each switch it
 * once on and once off.
 */
#include "engine/platform/screen_awake.h"

#include <SDL.h>

#include "engine/platform/platform.h"

namespace kivo {

void ScreenAwake::Take() {
  if (holds_++ == 0) Apply(true);
}

void ScreenAwake::Release() {
  if (holds_ == 0) return;
  if (--holds_ == 0) Apply(false);
}

void DesktopScreenAwake::Apply(bool keepAwake) {
  if (!SDL_WasInit(SDL_INIT_VIDEO)) return;
  if (keepAwake)
    SDL_DisableScreenSaver();
  else
    SDL_EnableScreenSaver();
}

void ScreenAwakeHold::Take() {
  if (held_) return;
  held_ = true;
  Platform::screenAwake().Take();
}

void ScreenAwakeHold::Release() {
  if (!held_) return;
  // Cleared so that the destructor's Release does not give back a second hold.
  held_ = false;
  Platform::screenAwake().Release();
}

}  // namespace kivo
