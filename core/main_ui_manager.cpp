/*
 * Runs the main screen from one manager: page switching, balance counters, timed error text and a
 * delayed move to the play-to-earn page. Awake settles which instance holds the role before Start
 * does its work, and a scene listener refreshes the counters until OnDestroy removes it. A
 * play-to-earn request sits in a static flag, so it outlives the manager that took it.
 */
#include "core/main_ui_manager.h"

#include "core/object_search.h"
#include "core/scene_names.h"
#include "core/shaped_text.h"
#include "core/store_keys.h"
#include "engine/runtime/log.h"
#include "engine/runtime/registry.h"
#include "engine/store/local_store.h"
#include "engine/ui/canvas.h"
#include "engine/ui/label.h"

namespace kivo {

KIVO_REGISTER_COMPONENT(MainUiManager)

namespace {

template <class T>
bool Given(const Ref<T>& r) {
  // Tells whether a reference was ever set, which its truth value cannot: that is also false once
  // the object has gone.
  return !r.Path().empty();
}

}  // namespace

std::string MainUiManager::DidLoadLayout() {
  if (errorTextTime < 0) return "errorTextTime must not be negative";
  for (auto& p : pages)
    if (!p) return "pages: every entry must name an object";
  return {};
}

bool MainUiManager::ScreenGone() const {
  // Both flags are needed: a manager given no references at all does not count as gone and keeps
  // its role.
  bool given = false, anyLive = false;
  auto look = [&](const auto& r) {
    given = given || Given(r);
    anyLive = anyLive || static_cast<bool>(r);
  };
  look(coinsText);
  look(ticketsText);
  look(errorText);
  look(nickName);
  for (auto& p : pages) look(p);
  return given && !anyLive;
}

void MainUiManager::Awake() {
  // A manager whose screen has closed hands the role to the one that comes with the screen
  // opened again; otherwise the new screen's controls would be bound to a removed copy.
  if (instance && instance != this && instance->ScreenGone()) {
    // The role is vacated before ClaimInstance runs below, and the old manager's tasks are stopped
    // so that none goes on working for a closed screen.
    MainUiManager* old = instance;
    instance = nullptr;
    old->StopAllTasks();
    world().Destroy(&old->object());
  }
  if (!ClaimInstance()) return;
  // The listener holds a Ref instead of a bare pointer, so it can tell when the manager no longer
  // exists.
  Ref<MainUiManager> self(this);
  sceneListener_ = world().AddSceneLoadedListener([self](const std::string&) {
    if (!self) return;
    self->UpdateCoins(0);
    self->UpdateTickets(0);
  });
}

void MainUiManager::Start() {
  // A manager that did not get the role leaves the counters, nickname and pending request to the
  // one that did.
  if (instance != this) return;
  UpdateCoins(0);
  UpdateTickets(0);
  if (nickName) {
    LocalStore* store = LocalStore::Current();
    SetShapedText(nickName.Get(), store ? store->GetString(keys::kNickname) : std::string());
  }
  if (playToEarnPending_) StartTask(PlayToEarnLater());
}

void MainUiManager::OnDestroy() {
  if (sceneListener_) world().RemoveSceneLoadedListener(sceneListener_);
  sceneListener_ = 0;
}

void MainUiManager::OpenPage(Object* page) {
  // The chosen page is skipped so that it is not switched off and on again; a null page just hides
  // them all.
  for (auto& p : pages)
    if (p && p.Get() != page) p->SetActive(false);
  if (page) page->SetActive(true);
}

void MainUiManager::ShowPlayToEarn() {
  // Set before the load is requested, so a manager that starts with the reopened screen finds it
  // in Start.
  playToEarnPending_ = true;
  world().LoadScene(std::string(scenes::kMain));
  StartTask(PlayToEarnLater());
}

Task<> MainUiManager::PlayToEarnLater() {
  co_await WaitSeconds{kPlayToEarnDelaySeconds};
  // Both ShowPlayToEarn and Start can launch this task; whichever comes second finds the flag
  // cleared and stops.
  if (!playToEarnPending_) co_return;
  // The screen may still be changing: wait for it, then let a fresh manager do it.
  if (world().sceneLoadPending()) co_return;
  // Cleared only past the pending-load return above, which leaves the request standing for the
  // next manager's Start.
  playToEarnPending_ = false;
  Object* playToEarn = FindObjectByName(world(), kPlayToEarnPageName);
  Object* main = FindObjectByName(world(), kMainPageName);
  playToEarnPanel.Reset(playToEarn);
  mainPanel.Reset(main);
  if (playToEarn)
    playToEarn->SetActive(true);
  else
    log::Warning("No object named \"Play to earn page\" on this screen.");
  if (main) main->SetActive(false);
}

void MainUiManager::SetErrorMessage(std::string msg) {
  StartTask(ErrorMessage(std::move(msg)));
}

Task<> MainUiManager::ErrorMessage(std::string msg) {
  if (!errorText) co_return;
  SetShapedText(errorText.Get(), msg);
  co_await WaitSeconds{errorTextTime};
  // Tested again because the label may have been destroyed during the wait.
  if (errorText) errorText->SetText("");
}

void MainUiManager::UpdateCoins(int amount) {
  Counters::Show(world(), kCoinsTag, amount);
}

void MainUiManager::UpdateTickets(int amount) {
  Counters::Show(world(), kTicketsTag, amount);
}

void MainUiManager::UpdateMoney(int amount) {
  UpdateCoins(amount);
  UpdateTickets(amount);
}

Object* MainUiManager::ShowGuestPanel() {
  if (guestPanel.Empty()) {
    log::Warning("No guest panel template is set.");
    return nullptr;
  }
  Object* parent = nullptr;
  // Only the first live page is asked for its canvas; if it has none, any canvas in the world
  // serves as parent.
  for (auto& p : pages)
    if (p) {
      if (auto* canvas = ui::RootCanvasOf(*p)) parent = &canvas->object();
      break;
    }
  if (!parent)
    if (auto* canvas = world().FindObjectOfType<ui::Canvas>()) parent = &canvas->object();
  return world().layouts().Instantiate(guestPanel, parent);
}

}  // namespace kivo
