/*
 * Drives the strip from one index into two parallel lists, panels and captions. Start hides
 * everything and shows the first pair; after that Update either passes a press to Advance or,
 * after enough idle time, swaps the caption for the tap prompt. displayText remembers the caption
 * on show, so that both paths can hide it.
 */
#include "games/platformer/comic_strip_manager_zumbo.h"

#include "engine/runtime/log.h"
#include "engine/runtime/registry.h"
#include "engine/runtime/world.h"
#include "games/platformer/my_scene_manager_zumbo.h"
#include "games/platformer/zumbo_sound_manager.h"

namespace kivo::zumbo {

KIVO_REGISTER_COMPONENT(ComicStripManagerZumbo)

std::string ComicStripManagerZumbo::DidLoadLayout() {
  if (comicImages.empty()) return "ComicStripManagerZumbo needs its comicImages";
  // ShowCurrent uses one index for both lists, so a shorter caption list would be read past its
  // end.
  if (comicTexts.size() != comicImages.size())
    return "ComicStripManagerZumbo needs one caption in comicTexts per panel";
  if (!tapToPass) return "ComicStripManagerZumbo needs its tapToPass prompt";
  return {};
}

void ComicStripManagerZumbo::Start() {
  for (auto& t : comicTexts)
    if (t) t->SetActive(false);
  for (auto& p : comicImages)
    if (p) p->SetActive(false);
  if (tapToPass) tapToPass->SetActive(false);
  ShowCurrent();
}

void ComicStripManagerZumbo::ShowCurrent() {
  const auto i = static_cast<size_t>(currentIndex);
  if (comicImages[i]) comicImages[i]->SetActive(true);
  if (comicTexts[i]) comicTexts[i]->SetActive(true);
  displayText = comicTexts[i];
  // Re-arms the idle prompt for the new panel.
  isTextChanging = false;
}

void ComicStripManagerZumbo::Update() {
  timeWithoutClick += world().time().deltaTime;
  if (world().input().PointerPressedThisFrame()) {
    if (auto* sm = ZumboSoundManager::Get()) sm->PlaySFX("tap to pass");
    timeWithoutClick = 0;
    isTextChanging = false;
    if (tapToPass) tapToPass->SetActive(false);
    Advance();
    return;
  }
  // isTextChanging lets the prompt come up once per idle spell, and the index test keeps it away
  // from the first panel.
  if (timeWithoutClick >= kIdleSeconds && !isTextChanging && currentIndex > 0) {
    log::Info("timePassed");
    if (tapToPass) tapToPass->SetActive(true);
    if (displayText) displayText->SetActive(false);
    isTextChanging = true;
  }
}

void ComicStripManagerZumbo::Advance() {
  ++currentIndex;
  const int count = static_cast<int>(comicImages.size());
  // Tested before the page step: with exactly five panels, the fifth press opens the tutorial
  // without clearing the page first.
  if (currentIndex == count) {
    world().LoadScene(kTutorialScene);
    return;
  }
  // With eight panels, the fifth press makes the index 5: panels 0 to 4 go dark and panel 5 opens
  // the new page. Equality means there is just one page turn.
  if (currentIndex == kPageSize)
    for (int i = 0; i < kPageSize; ++i) {
      if (comicImages[static_cast<size_t>(i)])
        comicImages[static_cast<size_t>(i)]->SetActive(false);
      if (comicTexts[static_cast<size_t>(i)]) comicTexts[static_cast<size_t>(i)]->SetActive(false);
    }
  if (currentIndex < count) {
    // Earlier captions give way to the new one; earlier panels stay on the page.
    if (displayText) displayText->SetActive(false);
    ShowCurrent();
  }
}

}  // namespace kivo::zumbo
