#pragma once
// Whether a hazard is on screen: its sprite is drawn and its position lies inside the main
// camera's view. Hazards sound only while visible.
#include "engine/runtime/object.h"

namespace kivo::zumbo {

bool IsVisible(const Object& object);
// Whether an object is a whole screen or more outside the main camera's view (shots and rocks
// that hit nothing, and dropped objects, are removed there).
bool IsScreenOutOfView(const Object& object);

}  // namespace kivo::zumbo
