/*
 * Runs a timed loading screen over the machine and switches between the tap scenes. Start creates
 * the screen only in the machine's scene; LoadingSplashScreen then sets isLoading, and Update
 * advances the bar until it is full and destroys the canvas. The bar follows elapsed time, not
 * real loading work.
 */
#include "games/tap/tk_scene_manager.h"

#include <algorithm>

#include "core/game_session.h"
#include "core/object_search.h"
#include "core/scene_names.h"
#include "engine/runtime/object.h"
#include "engine/runtime/registry.h"
#include "engine/runtime/world.h"

namespace kivo {

KIVO_REGISTER_COMPONENT(TKsceneManager)

std::string TKsceneManager::DidLoadLayout() {
  // Written as a negation so that a NaN is refused as well.
  if (!(maxValue > 0)) return "maxValue must be above 0";
  return {};
}

void TKsceneManager::Start() {
  if (world().activeSceneName() == scenes::kTikko) LoadingSplashScreen();
}

void TKsceneManager::LoadingSplashScreen() {
  if (LoadingCanvasTemplate.Empty()) return;
  Object* canvas = world().layouts().Instantiate(LoadingCanvasTemplate, &object());
  if (!canvas) return;
  LoadingCanvas = Ref<Object>(canvas);
  Object* bar = FindChildByName(*canvas, "LoadingBar");
  LoadingSlider = Ref<ui::Slider>(bar ? bar->GetComponent<ui::Slider>() : nullptr);
  if (LoadingSlider) LoadingSlider->maxValue = maxValue;
  progressValue = 0;
  isLoading = true;
}

void TKsceneManager::Update() {
  if (!isLoading) return;
  // A maxValue of 1 takes two seconds. The clamp makes the last step land exactly on maxValue,
  // which ends the loading below.
  progressValue = std::min(maxValue, progressValue + 0.5f * world().time().deltaTime);
  if (LoadingSlider) LoadingSlider->SetValueWithoutNotify(progressValue);
  if (progressValue >= maxValue) {
    isLoading = false;
    if (LoadingCanvas) world().Destroy(LoadingCanvas.Get());
    LoadingCanvas = {};
  }
}

void TKsceneManager::PlayTikko() {
  world().LoadScene(std::string(scenes::kTikkoLobby));
}

void TKsceneManager::EnterTikko() {
  world().LoadScene(std::string(scenes::kTikko));
}

void TKsceneManager::ExitTikko() {
  world().LoadScene(GameSession::EndSceneName());
}

}  // namespace kivo
