#pragma once
// The animations of a balance counter: a "+N" label that flies into the counter on a gain,
// a "-N" label that flies up from it on a spending, and a shake when the player lacks money.
//
// Layout, on the counter or one of its parents:
//   {"type": "BuyCoinsTicketsAnimation", "mainGo": "@./CoinsText",
//    "addGo": "@./AddTemplate", "substractGo": "@./SubstractTemplate"}
// The two templates are hidden labels; each animation shows a copy of one of them.
#include "engine/runtime/component.h"
#include "engine/runtime/object.h"

namespace kivo {

class BuyCoinsTicketsAnimation : public Component {
  KIVO_COMPONENT(BuyCoinsTicketsAnimation)
 public:
  static constexpr float kDuration = 1.0f;
  static constexpr float kSpendRise = 100.0f;

  Ref<Object> mainGo;
  Ref<Object> addGo;
  Ref<Object> substractGo;

  template <class V>
  void Fields(V& v) {
    v.Field("mainGo", mainGo);
    v.Field("addGo", addGo);
    v.Field("substractGo", substractGo);
    v.Op("AddAnimation", &BuyCoinsTicketsAnimation::AddAnimation);
    v.Op("SubstractAnimation", &BuyCoinsTicketsAnimation::SubstractAnimation);
    v.Op("NoMoneyAnimation", &BuyCoinsTicketsAnimation::NoMoneyAnimation);
  }
  std::string DidLoadLayout() override;

  void AddAnimation(int amount);
  // AMOUNT is negative for a spending, so the label reads with its minus sign.
  void SubstractAnimation(int amount);
  void NoMoneyAnimation();

 private:
  void Fly(Object& templateObject, std::string text, Vec2 rise);
};

}  // namespace kivo
