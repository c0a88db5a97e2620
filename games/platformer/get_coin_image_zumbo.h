#pragma once
// One downloadable collectible picture of the run: the picture at imgUrl (through the image
// cache) replaces both its sprite and its user-interface image once it arrives. No picture
// leaves everything as it was. An address starting with "/" is on the backend.
#include <string>

#include "engine/runtime/component.h"
#include "engine/runtime/object.h"
#include "games/platformer/coin_controller_zumbo.h"

namespace kivo {
class SpriteRenderer;
namespace ui {
class Image;
}
}  // namespace kivo

namespace kivo::zumbo {

class GetCoinImageZumbo : public Component {
  KIVO_COMPONENT(GetCoinImageZumbo)
 public:
  std::string imgUrl;
  Ref<SpriteRenderer> mySprite;
  Ref<ui::Image> mySpriteUI;
  bool isImageDownloaded = false;
  CoinType myCoinType = CoinType::coin;

  template <class V>
  void Fields(V& v) {
    v.Field("imgUrl", imgUrl);
    v.Field("mySprite", mySprite);
    v.Field("mySpriteUI", mySpriteUI);
    v.Field("myCoinType", myCoinType);
  }
  void Awake() override;
  void Start() override;
  void OnDestroy() override;

  // Whether every picture source of TYPE in the world has its picture (and there is one).
  static bool AllDownloaded(CoinType type);

 private:
  struct Counts {
    int sources = 0;
    int downloaded = 0;
  };
  static Counts& CountsOf(CoinType type);
  bool registered_ = false;
};

}  // namespace kivo::zumbo
