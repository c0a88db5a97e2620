#pragma once
#include "app/options.h"

namespace kivo {

// Runs the app until the window closes, a signal arrives, or the script ends; the exit status.
int RunApp(const AppOptions& options);

}  // namespace kivo
