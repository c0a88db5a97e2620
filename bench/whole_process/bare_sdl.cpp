// The smallest SDL2 program that shows a frame: the reference the app's start and footprint
// are measured against. Headless it draws into a surface with the software renderer, as the
// app's offscreen drawing does; with --window it opens a window as the app does with a display.
// It prints "frame" once the first frame is presented, then exits.
//
//   bench_bare_sdl [--window] [--size WxH]
#include <SDL.h>

#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
  bool window = false;
  int width = 450, height = 800;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--window") == 0) window = true;
    if (std::strcmp(argv[i], "--size") == 0 && i + 1 < argc)
      std::sscanf(argv[++i], "%dx%d", &width, &height);
  }
  SDL_Window* win = nullptr;
  SDL_Surface* surface = nullptr;
  SDL_Renderer* renderer = nullptr;
  if (window) {
    if (SDL_Init(SDL_INIT_VIDEO) != 0) return 1;
    win = SDL_CreateWindow("bare", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, width, height,
                           0);
    if (win) renderer = SDL_CreateRenderer(win, -1, 0);
  } else {
    if (SDL_Init(0) != 0) return 1;
    surface = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32);
    if (surface) renderer = SDL_CreateSoftwareRenderer(surface);
  }
  if (!renderer) return 1;
  SDL_SetRenderDrawColor(renderer, 20, 24, 40, 255);
  SDL_RenderClear(renderer);
  SDL_Rect box{width / 4, height / 4, width / 2, height / 2};
  SDL_SetRenderDrawColor(renderer, 240, 180, 40, 255);
  SDL_RenderFillRect(renderer, &box);
  SDL_RenderPresent(renderer);
  std::printf("frame\n");
  std::fflush(stdout);
  SDL_DestroyRenderer(renderer);
  if (surface) SDL_FreeSurface(surface);
  if (win) SDL_DestroyWindow(win);
  SDL_Quit();
  return 0;
}
