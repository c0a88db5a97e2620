#pragma once
// Sign-out as the app core sees it: interfaces that the accounts and game layers implement
// and that the core finds by type, so the core never names a type above it.
#include "engine/runtime/component.h"

namespace kivo {

// Signs the player out and opens the sign-in screen.
class SignOut : public Component {
 public:
  virtual void Logout() = 0;
};

// A long-lived object (a game's sound player and its kind) that a signed-out player must
// not keep: sign-out removes the object that carries it.
class EndsAtSignOut : public Component {};

}  // namespace kivo
