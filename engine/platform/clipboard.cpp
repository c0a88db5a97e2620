#include "engine/platform/clipboard.h"

#include <SDL.h>

namespace kivo {

void DesktopClipboard::SetText(std::string_view text) {
  local_ = std::string(text);
  // A video driver without a clipboard refuses: the copy in the process is the one then.
  sdlHolds_ = SDL_WasInit(SDL_INIT_VIDEO) && SDL_SetClipboardText(local_.c_str()) == 0;
}

std::string DesktopClipboard::GetText() {
  if (sdlHolds_ && SDL_WasInit(SDL_INIT_VIDEO)) {
    char* text = SDL_GetClipboardText();
    std::string out = text ? text : "";
    SDL_free(text);
    return out;
  }
  return local_;
}

}  // namespace kivo
