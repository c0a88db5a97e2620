/*
 * Backs plain buttons that switch an object on or off, destroy it, or lead to the sign-up form. A
 * null target is ignored.
 */
#include "core/myuimanager.h"

#include "core/my_scene_manager.h"
#include "core/store_keys.h"
#include "engine/runtime/registry.h"
#include "engine/runtime/world.h"
#include "engine/store/local_store.h"

namespace kivo {

KIVO_REGISTER_COMPONENT(myuimanager)

void myuimanager::Awake() {
  // Moving a nested one would carry its whole screen along.
  if (!object().parent()) world().DontDestroyOnLoad(&object());
}

void myuimanager::Show(Object* target) {
  if (target) target->SetActive(true);
}

void myuimanager::Hide(Object* target) {
  if (target) target->SetActive(false);
}

void myuimanager::Close(Object* target) {
  if (target) world().Destroy(target);
}

void myuimanager::OpenSignUp() {
  // Set before the load so the flag is already there when the sign-in screen starts; without a
  // store the screen still opens.
  if (LocalStore* store = LocalStore::Current()) store->SetInt(keys::kGuestSignup, 1);
  world().LoadScene(std::string(scenes::kAuth));
}

}  // namespace kivo
