#pragma once
// Shows the player's avatar (the picture at the stored "photo" address, through the picture
// cache) on an image; the image keeps its own picture when there is no avatar or it fails to
// arrive.
//
// Layout: on an image's object, {"type": "GetUserIcon", "myImage": "@.#Image"}.
#include "engine/runtime/component.h"
#include "engine/runtime/object.h"

namespace kivo {

namespace ui {
class Image;
}

class GetUserIcon : public Component {
  KIVO_COMPONENT(GetUserIcon)
 public:
  Ref<ui::Image> myImage;

  template <class V>
  void Fields(V& v) {
    v.Field("myImage", myImage);
  }
  void Start() override;
};

}  // namespace kivo
