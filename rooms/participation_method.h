#pragma once
// The currency of an entry lives in the app core, where the game session keeps it.
#include "core/participation_method.h"
