#pragma once
// The colours of the tap screen's leaderboard rows (`TKColors`), one set for the run: the
// first instance owns the role and later copies remove themselves. Names in DarkB; the
// leader's score background LightO with its rank in DarkO; the player's own row LightB with
// its rank in DarkB.
//
// Layout: {"type": "TKColors", "LightB": "style:selection", "DarkB": "style:text",
//          "LightO": "style:secondary", "DarkO": "style:primaryDark"}
#include "engine/runtime/component.h"
#include "engine/runtime/world.h"
#include "engine/ui/style.h"

namespace kivo {

class TKColors : public Component, public SingleInstance<TKColors> {
  KIVO_COMPONENT(TKColors)
 public:
  ui::StyleColor LightB{0.85f, 0.91f, 1, 1};
  ui::StyleColor DarkB{0.07f, 0.2f, 0.45f, 1};
  ui::StyleColor LightO{1, 0.9f, 0.75f, 1};
  ui::StyleColor DarkO{0.75f, 0.35f, 0, 1};

  template <class V>
  void Fields(V& v) {
    v.Field("LightB", LightB);
    v.Field("DarkB", DarkB);
    v.Field("LightO", LightO);
    v.Field("DarkO", DarkO);
  }
  void Awake() override;
};

}  // namespace kivo
