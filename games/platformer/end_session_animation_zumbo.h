#pragma once
// The results screen in the lobby: three characters take turns dancing while the counters
// count one after another; a tap shows every final value at once.
#include <vector>

#include "engine/runtime/component.h"
#include "engine/runtime/object.h"

namespace kivo::anim {
class Animator;
}
namespace kivo::ui {
class Button;
}

namespace kivo::zumbo {

class zumboNumberIncrement;

class EndSessionAnimationZumbo : public Component {
  KIVO_COMPONENT(EndSessionAnimationZumbo)
 public:
  std::vector<Ref<anim::Animator>> animators;
  int currentAnimatorIndex = 0;
  Ref<zumboNumberIncrement> meterCountTextZumbo;
  Ref<zumboNumberIncrement> yoyoCollectedTextZumbo;
  Ref<zumboNumberIncrement> gemsCollectedTextZumbo;
  Ref<zumboNumberIncrement> currentScoreTextZumbo;
  Ref<zumboNumberIncrement> highScoreTextZumbo;
  Ref<ui::Button> tryAgain;
  Ref<ui::Button> returnToMenu;
  bool SkipAnimtion = false;

  template <class V>
  void Fields(V& v) {
    v.Field("animators", animators);
    v.Field("meterCountTextZumbo", meterCountTextZumbo);
    v.Field("yoyoCollectedTextZumbo", yoyoCollectedTextZumbo);
    v.Field("gemsCollectedTextZumbo", gemsCollectedTextZumbo);
    v.Field("currentScoreTextZumbo", currentScoreTextZumbo);
    v.Field("highScoreTextZumbo", highScoreTextZumbo);
    v.Field("tryAgain", tryAgain);
    v.Field("returnToMenu", returnToMenu);
  }
  std::string DidLoadLayout() override;
  void OnEnable() override;
  // The characters dance only while the results show.
  void OnDisable() override;
  void Update() override;
  void ChooseNext(int from);

 private:
  std::vector<zumboNumberIncrement*> Counters() const;
  void SetButtons(bool usable);
  void Skip();
  Task<> Count();
};

// Shows the results canvas when the lobby opens after a run.
class UiWinManagerZumbo : public Component {
  KIVO_COMPONENT(UiWinManagerZumbo)
 public:
  Ref<Object> endSessionCanvas;
  template <class V>
  void Fields(V& v) {
    v.Field("endSessionCanvas", endSessionCanvas);
  }
  void Start() override;
};

}  // namespace kivo::zumbo
