/*
 * Opens the SDL_mixer shared library at run time and fills a table with the addresses of the calls
 * the backend uses. The work happens on the first call to Load, and its outcome, table or failure
 * text, is kept in statics and handed to later callers; a failed load is not tried again.
 */
#include "engine/audio/mixer_library.h"

#include <dlfcn.h>

#include <mutex>

namespace kivo::mixer {

namespace {

template <typename F>
bool Bind(void* handle, const char* name, F& slot, std::string& error) {
  slot = reinterpret_cast<F>(dlsym(handle, name));
  if (!slot) error = std::string("SDL_mixer has no ") + name;
  return slot != nullptr;
}

}  // namespace

const Library* Load(std::string& error) {
  static std::once_flag once;
  static Library library;
  static const Library* loaded = nullptr;
  static std::string failure;
  std::call_once(once, [] {
    // SDL_mixer 2's file, whose calls the header declares.
    void* handle = dlopen(KIVO_SDL_MIXER_LIBRARY, RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
      const char* why = dlerror();
      failure = std::string("cannot load " KIVO_SDL_MIXER_LIBRARY ": ") + (why ? why : "");
      return;
    }
    // Filled in a local first, so that a missing call never leaves a half-filled table in library.
    // The chain stops at the first name not found, and failure then names that one.
    Library l;
    bool ok = Bind(handle, "Mix_Init", l.Init, failure) &&
              Bind(handle, "Mix_Quit", l.Quit, failure) &&
              Bind(handle, "Mix_OpenAudio", l.OpenAudio, failure) &&
              Bind(handle, "Mix_CloseAudio", l.CloseAudio, failure) &&
              Bind(handle, "Mix_AllocateChannels", l.AllocateChannels, failure) &&
              Bind(handle, "Mix_LoadWAV", l.LoadWAV, failure) &&
              Bind(handle, "Mix_FreeChunk", l.FreeChunk, failure) &&
              Bind(handle, "Mix_PlayChannel", l.PlayChannel, failure) &&
              Bind(handle, "Mix_HaltChannel", l.HaltChannel, failure) &&
              Bind(handle, "Mix_Pause", l.Pause, failure) &&
              Bind(handle, "Mix_Resume", l.Resume, failure) &&
              Bind(handle, "Mix_Playing", l.Playing, failure) &&
              Bind(handle, "Mix_Volume", l.Volume, failure);
    if (!ok) {
      dlclose(handle);
      return;
    }
    library = l;
    loaded = &library;
  });
  if (!loaded) error = failure;
  return loaded;
}

}  // namespace kivo::mixer
