#pragma once
// The names of the screens that the code opens by name; the scene files carry the same names.
#include <string_view>

namespace kivo::scenes {

inline constexpr std::string_view kAuth = "Auth";
inline constexpr std::string_view kMain = "Main";
inline constexpr std::string_view kProfile = "Profile";
inline constexpr std::string_view kBrainko = "Brainko";
inline constexpr std::string_view kPartnerBrainko = "PartnerBrainko";
// An endless room's game scene is this prefix followed by the game's name.
inline constexpr std::string_view kEndlessPrefix = "Endless";

}  // namespace kivo::scenes
