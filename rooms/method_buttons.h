#pragma once
// The room page's two payment method buttons. Each shows its currency's price in its label and
// tells the page's participation manager the method and that price when tapped; the one
// selected shows its selected picture. Coins are preselected when the coins button starts.
// The price is read from the label at every tap (and when the entry is confirmed), so a page
// that shows another room charges that room's fee.
//
// Layout: {"type": "KivoCoinsButton", "myParticipationManager": "@...#ParticipationManager",
//          "otherButton": "@../Tickets#KivoTicketsButton", "buttonImage": "@.#Image",
//          "countText": "@../../Fees/Coins#Label", "selectedSprite": "...", ...}
// with the object's Button bound to "OnClick". Without "myParticipationManager" the nearest one
// above is used; without "countText" the room page's price label.
#include "engine/image/sprite_cache.h"
#include "engine/runtime/component.h"
#include "engine/ui/image.h"
#include "engine/ui/label.h"
#include "rooms/participation_method.h"

namespace kivo {

class ParticipationManager;
class KivoTicketsButton;
class KivoCoinsButton;

// What the two buttons share.
class MethodButton : public Component {
 public:
  bool isSelected = false;
  SpriteRef selectedSprite;
  SpriteRef deselectedSprite;
  Ref<ui::Image> buttonImage;
  Ref<ui::Label> countText;
  int count = 0;
  Ref<ParticipationManager> myParticipationManager;

  // The whole number in the price label (0 when it holds none); without a label of its own,
  // the room page's price for the button's currency.
  int ReadCount();
  static int ParseCount(const std::string& text);
  void Awake() override;
  void RefreshSprite();

 protected:
  virtual ParticipationMethod Method() const = 0;
  template <class V>
  void MethodFields(V& v) {
    v.Field("isSelected", isSelected);
    v.Field("selectedSprite", selectedSprite);
    v.Field("deselectedSprite", deselectedSprite);
    v.Field("buttonImage", buttonImage);
    v.Field("countText", countText);
    v.Field("myParticipationManager", myParticipationManager);
  }
};

class KivoCoinsButton : public MethodButton {
  KIVO_COMPONENT(KivoCoinsButton)
 public:
  Ref<KivoTicketsButton> otherButton;
  template <class V>
  void Fields(V& v) {
    MethodFields(v);
    v.Field("otherButton", otherButton);
    v.Op("OnClick", &KivoCoinsButton::OnClick);
  }
  void Start() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnClick();
  ParticipationMethod Method() const override { return ParticipationMethod::KivoCoins; }
};

class KivoTicketsButton : public MethodButton {
  KIVO_COMPONENT(KivoTicketsButton)
 public:
  Ref<KivoCoinsButton> otherButton;
  template <class V>
  void Fields(V& v) {
    MethodFields(v);
    v.Field("otherButton", otherButton);
    v.Op("OnClick", &KivoTicketsButton::OnClick);
  }
  void Start() override;
  void OnDisable() override;
  void OnClick();
  ParticipationMethod Method() const override { return ParticipationMethod::KivoTickets; }
};

}  // namespace kivo
