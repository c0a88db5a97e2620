/*
 * Turns one button into a flag shared by the whole process and the other into the removal of the
 * panel's object.
 */
#include "core/quit_confirmation.h"

#include "engine/runtime/log.h"
#include "engine/runtime/registry.h"
#include "engine/runtime/world.h"

namespace kivo {

KIVO_REGISTER_COMPONENT(QuitConfirmation)

void QuitConfirmation::Quit() {
  log::Info("Quitting at the player's request.");
  quitRequested_ = true;
}

void QuitConfirmation::Stay() {
  world().Destroy(&object());
}

}  // namespace kivo
