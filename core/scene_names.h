#pragma once
// The names of the screens that the code opens by name; the scene files carry the same names.
#include <string>
#include <string_view>

namespace kivo::scenes {

inline constexpr std::string_view kAuth = "Auth";
inline constexpr std::string_view kMain = "Main";
inline constexpr std::string_view kProfile = "Profile";
inline constexpr std::string_view kBrainko = "Brainko";
inline constexpr std::string_view kPartnerBrainko = "PartnerBrainko";
// An endless room's game scene is this prefix followed by the game's name.
inline constexpr std::string_view kEndlessPrefix = "Endless";
inline constexpr std::string_view kTikko = "Tikko";
inline constexpr std::string_view kTikkoLobby = "nn";

// The scene an endless room of GAME opens: the tap game has one screen for every room.
inline std::string EndlessScene(std::string_view game) {
  if (game == kTikko) return std::string(kTikko);
  return std::string(kEndlessPrefix) + std::string(game);
}

}  // namespace kivo::scenes
