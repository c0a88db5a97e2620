#include "core/back_key_router.h"

#include <string>
#include <vector>

#include "core/animation_manager.h"
#include "core/back_key.h"
#include "core/main_ui_manager.h"
#include "core/myuimanager.h"
#include "core/quit_confirmation.h"
#include "core/ui_manager.h"
#include "engine/runtime/log.h"
#include "engine/runtime/registry.h"
#include "engine/runtime/world.h"
#include "engine/ui/event_system.h"
#include "engine/ui/graphic.h"

namespace kivo {

KIVO_REGISTER_COMPONENT(BackKeyRouter)

namespace {

bool Shows(const Ref<Object>& o) {
  return o && o->activeInHierarchy();
}

}  // namespace

void BackKeyRouter::Update() {
  if (!world().input().BackPressed()) return;
  // A focused field used this press to let go of the keyboard; nothing else moves.
  if (ui::BackConsumedByField(world())) return;
  Back();
}

void BackKeyRouter::Back() {
  if (auto* quit = world().FindObjectOfType<QuitConfirmation>()) {
    quit->Stay();
    return;
  }
  // The last one found is drawn last, so it is the one on top.
  auto targets = world().FindObjectsOfType<BackKeyTarget>();
  for (auto it = targets.rbegin(); it != targets.rend(); ++it)
    if ((*it)->OnBackKey()) return;
  if (ClosePopUp() || CloseMenu() || MainPageBack() || SignInPanelBack()) return;
  AskToQuit();
}

// A pop-up copied from a template closes itself through the myuimanager on its root; the
// screen's own helper objects carry one too, but draw nothing.
bool BackKeyRouter::ClosePopUp() {
  auto closers = world().FindObjectsOfType<myuimanager>();
  for (auto it = closers.rbegin(); it != closers.rend(); ++it) {
    Object& panel = (*it)->object();
    if (!panel.GetComponent<ui::Graphic>()) continue;
    (*it)->Close(&panel);
    return true;
  }
  return false;
}

bool BackKeyRouter::CloseMenu() {
  for (auto* menu : world().FindObjectsOfType<AnimationManager>()) {
    if (!Shows(menu->burgerMenu)) continue;
    menu->CloseBurgerMenu();
    return true;
  }
  return false;
}

bool BackKeyRouter::MainPageBack() {
  auto* manager = MainUiManager::instance;
  if (!manager || manager->ScreenGone()) return false;
  Object* mainPage = nullptr;
  bool otherPageOpen = false;
  for (auto& page : manager->pages) {
    if (!page) continue;
    if (page->name() == MainUiManager::kMainPageName)
      mainPage = page.Get();
    else if (page->activeInHierarchy())
      otherPageOpen = true;
  }
  if (!otherPageOpen || !mainPage) return false;
  manager->OpenPage(mainPage);
  return true;
}

bool BackKeyRouter::SignInPanelBack() {
  auto* manager = UiManager::instance;
  if (!manager || manager->ScreenGone()) return false;
  if (Shows(manager->signupContainer)) {
    if (Shows(manager->signupContainer3)) {
      manager->SetSignupProgress(manager->signupContainer3.Get(), manager->signupContainer2.Get());
    } else if (Shows(manager->signupContainer2)) {
      manager->SetSignupProgress(manager->signupContainer2.Get(), manager->signupContainer1.Get());
    } else {
      manager->signupContainer->SetActive(false);
    }
    return true;
  }
  // Every other panel of the screen lies over the sign-in form or the introduction, next to
  // them under the screen's canvas; the one drawn last is on top.
  Object* base = manager->loginContainer ? manager->loginContainer->parent() : nullptr;
  if (!base) return false;
  const auto& panels = base->children();
  for (auto it = panels.rbegin(); it != panels.rend(); ++it) {
    Object* panel = it->get();
    if (!panel->activeInHierarchy() || panel->children().empty()) continue;
    if (panel == manager->loginContainer.Get() || panel == manager->onBoardingContainer.Get())
      return false;
    panel->SetActive(false);
    return true;
  }
  return false;
}

void BackKeyRouter::AskToQuit() {
  if (!world().layouts().Instantiate(std::string(QuitConfirmation::kTemplate), nullptr))
    log::Warning("The quit confirmation could not be shown.");
}

}  // namespace kivo
