#pragma once
// The back key (Escape on the desktop) on every screen. Each press that no focused text field
// took closes the topmost thing open, found from what the screens already hold:
//   1. the quit confirmation, when it shows;
//   2. a screen that answers Back itself (a BackKeyTarget, such as a game);
//   3. a pop-up made from a template that carries its own closer (a myuimanager on its root);
//   4. the main screen's slide-in menu (AnimationManager);
//   5. a main-screen page other than the main page (MainUiManager's pages): back to the main
//      page;
//   6. a sign-in screen panel over the sign-in form or the introduction (UiManager): a sign-up
//      step goes back a step, any other panel closes;
// and otherwise asks before quitting (the "QuitPanel" template).
//
// Layout: {"type": "BackKeyRouter"} on a root object of every screen.
#include "engine/runtime/component.h"

namespace kivo {

class BackKeyRouter : public Component {
  KIVO_COMPONENT(BackKeyRouter)
 public:
  template <class V>
  void Fields(V&) {}
  void Update() override;

  // One press of the back key.
  void Back();

 private:
  bool ClosePopUp();
  bool CloseMenu();
  bool MainPageBack();
  bool SignInPanelBack();
  void AskToQuit();
};

}  // namespace kivo
