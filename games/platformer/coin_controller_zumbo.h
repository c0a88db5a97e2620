#pragma once
// A coin or a gem: the amount it is worth when the hero takes it.
#include "engine/runtime/component.h"
#include "engine/runtime/enum_names.h"

namespace kivo::zumbo {

enum class CoinType { gem = 0, coin = 1 };
KIVO_ENUM_NAMES(CoinType, gem, coin)

class CoinControllerZumbo : public Component {
  KIVO_COMPONENT(CoinControllerZumbo)
 public:
  int value = 1;
  CoinType myCoinType = CoinType::coin;
  // Set when the hero has taken it: a coin counts once, however many contacts it has.
  bool collected = false;

  template <class V>
  void Fields(V& v) {
    v.Field("value", value);
    v.Field("myCoinType", myCoinType);
  }
  std::string DidLoadLayout() override;
};

}  // namespace kivo::zumbo
