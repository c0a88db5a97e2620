#pragma once
// One level button of the level screen: its number (or the partner level), its look when open,
// locked or played, and the press that opens the quiz on it.
//
// Layout: {"type": "Level", "level": 3, "myLabel": "@./Number#Label", "myImage": "@.#Image",
//          "lockMark": "@./Lock", "playedMark": "@./Played", "myButton": "@.#Button"}
//         with the button's onClick bound to {"target": "@.#Level", "op": "SetLevel"}
#include "engine/runtime/component.h"
#include "engine/runtime/math.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/label.h"
#include "games/quiz/level_select.h"

namespace kivo {

class Level : public Component {
  KIVO_COMPONENT(Level)
 public:
  int level = 1;
  bool isPartnerLevel = false;
  bool isLocked = true;
  bool alreadyPlayed = false;
  std::string partnerId;
  Color myLockedColor{0.42f, 0.45f, 0.5f, 1};
  Color myUnlockedColor{1, 1, 1, 1};
  Color lockedTint{0.85f, 0.87f, 0.9f, 1};
  Color unlockedTint{0.18f, 0.66f, 0.31f, 1};
  Color playedTint{0.92f, 0.95f, 0.92f, 1};
  Ref<ui::Label> myLabel;
  Ref<ui::Image> myImage;
  Ref<ui::Button> myButton;
  Ref<Object> lockMark;
  Ref<Object> playedMark;
  // The partner level's picture (the room's details.bonusLevel), shown over the button.
  std::string partnerLevelUrl;
  Ref<ui::Image> partnerLogoImage;

  template <class V>
  void Fields(V& v) {
    v.Field("level", level);
    v.Field("isPartnerLevel", isPartnerLevel);
    v.Field("myLockedColor", myLockedColor);
    v.Field("myUnlockedColor", myUnlockedColor);
    v.Field("lockedTint", lockedTint);
    v.Field("unlockedTint", unlockedTint);
    v.Field("playedTint", playedTint);
    v.Field("myLabel", myLabel);
    v.Field("myImage", myImage);
    v.Field("myButton", myButton);
    v.Field("lockMark", lockMark);
    v.Field("playedMark", playedMark);
    v.Field("partnerLogoImage", partnerLogoImage);
    v.Op("SetLevel", &Level::SetLevel);
  }
  std::string DidLoadLayout() override;

  // Shows STATE: open, locked, played or hidden.
  void Apply(const LevelButtonState& state);
  // The partner button downloads partnerLevelUrl into its picture; the label gives way to it.
  void ShowPartnerPicture();
  // The press: an open level becomes the level played, and its quiz opens.
  void SetLevel();
};

}  // namespace kivo
