#pragma once
// A coin or a gem: the amount it is worth when the hero takes it. Once every downloadable
// picture source of its kind has its picture, it wears the picture of the scene's holder
// ("CoinDownloadedSprite" or "GemDownloadedSprite"); until then its built-in one.
#include "engine/runtime/component.h"
#include "engine/runtime/enum_names.h"
#include "engine/runtime/object.h"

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
  void Start() override;
  void Update() override;

 private:
  Ref<Object> holder_;
  bool pictureTaken_ = false;
};

}  // namespace kivo::zumbo
