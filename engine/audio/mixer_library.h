#pragma once
// SDL_mixer, loaded when the sound device first opens rather than with the program: the mixer
// brings some forty libraries of its own (its codecs, fluidsynth, glib, the sound servers'
// clients), which cost every start several milliseconds and their pages even when no sound
// plays, as in a headless run. The calls are the library's own, reached through this table.
#include <SDL_mixer.h>

#include <string>

namespace kivo::mixer {

struct Library {
  decltype(&::Mix_Init) Init = nullptr;
  decltype(&::Mix_Quit) Quit = nullptr;
  decltype(&::Mix_OpenAudio) OpenAudio = nullptr;
  decltype(&::Mix_CloseAudio) CloseAudio = nullptr;
  decltype(&::Mix_AllocateChannels) AllocateChannels = nullptr;
  decltype(&::Mix_LoadWAV) LoadWAV = nullptr;
  decltype(&::Mix_FreeChunk) FreeChunk = nullptr;
  decltype(&::Mix_PlayChannel) PlayChannel = nullptr;
  decltype(&::Mix_HaltChannel) HaltChannel = nullptr;
  decltype(&::Mix_Pause) Pause = nullptr;
  decltype(&::Mix_Resume) Resume = nullptr;
  decltype(&::Mix_Playing) Playing = nullptr;
  decltype(&::Mix_Volume) Volume = nullptr;
};

// The loaded library, or null with the reason in ERROR when it or one of its calls is missing
// (then there is no sound, as without a device). Loaded once; it stays for the process.
const Library* Load(std::string& error);

}  // namespace kivo::mixer
