#pragma once
// The room the tap screens show, looked up in every list of the catalogue that can hold it (new,
// current and endless rooms), with the session's own record as the fallback.
#include <optional>

#include "core/catalogue.h"

namespace kivo {

// The session's room with the catalogue's fuller record when one of its lists holds it; none
// when no room is being played.
std::optional<Room> TikkoRoom();
// The room's finish date in seconds since 1970, none when absent or unreadable.
std::optional<double> TikkoRoomFinish(const Room& room);

}  // namespace kivo
