#pragma once
// Shows one picture at a time out of those of its object and its children, the next one every
// timeBetwweenImages seconds. Pictures can arrive after the carousel started (downloaded
// advertising pictures): UpdatePictures takes them in, and a picture without a sprite yet is
// never shown.
//
// Layout: {"type": "PictureCarousel", "timeBetwweenImages": 4} on the pictures' parent.
#include <vector>

#include "engine/runtime/component.h"

namespace kivo {

namespace ui {
class Image;
}

class PictureCarousel : public Component {
  KIVO_COMPONENT(PictureCarousel)
 public:
  std::vector<Ref<ui::Image>> pictures;
  int currentIndex = 0;
  float timeBetwweenImages = 3;

  template <class V>
  void Fields(V& v) {
    v.Field("currentIndex", currentIndex);
    v.Field("timeBetwweenImages", timeBetwweenImages);
    v.Op("UpdatePictures", &PictureCarousel::UpdatePictures);
  }
  std::string DidLoadLayout() override;
  void Start() override;

  // Takes the pictures that have a sprite, in child order, and shows the current one.
  void UpdatePictures();
  // The picture shown; null when there is none.
  ui::Image* Shown() const;

 private:
  Task<> ShowNextPictureAutomatically();
  void ShowOnly(int index);
};

}  // namespace kivo
