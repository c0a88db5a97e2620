/*
 * Logs on the first pulse only, because count_ is tested before its increment.
 */
#include "engine/platform/vibration.h"

#include "engine/runtime/log.h"

namespace kivo {

void DesktopVibration::Vibrate(int, int) {
  if (count_++ == 0)
    log::Info("Vibration: this device has no vibration motor; pulses are ignored.");
}

}  // namespace kivo
