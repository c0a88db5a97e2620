#pragma once
// Small screen controls that only show, hide or close objects, and the guest's way to the
// sign-up form. On a root object it is kept across screens; inside a screen or a template it
// goes with them.
//
// Layout: {"type": "myuimanager"}, buttons bound to "Show", "Hide", "Close" with the object as
// argument, or to "OpenSignUp".
#include "engine/runtime/component.h"

namespace kivo {

class myuimanager : public Component {
  KIVO_COMPONENT(myuimanager)
 public:
  template <class V>
  void Fields(V& v) {
    v.Op("Show", &myuimanager::Show);
    v.Op("Hide", &myuimanager::Hide);
    v.Op("Close", &myuimanager::Close);
    v.Op("OpenSignUp", &myuimanager::OpenSignUp);
  }
  void Awake() override;

  void Show(Object* target);
  void Hide(Object* target);
  // Removes the object (a panel made from a template).
  void Close(Object* target);
  // Opens the sign-in screen on its sign-up form ("guestSignup" = 1).
  void OpenSignUp();
};

}  // namespace kivo
