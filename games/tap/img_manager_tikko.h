#pragma once
// The tap screen's picture loader (`ImgManagerTikko`), one for the run: the first instance
// owns the role and later copies remove themselves. A picture is fetched from its address and
// shared through the run's picture cache, so a photo shown on several rows (or again after a
// refresh) is downloaded and decoded once; nothing is written to the device. A picture that
// does not arrive leaves its holder as it was, with the reason in the log.
//
// Layout: {"type": "ImgManagerTikko", "link": "https://...", "img": "@./Picture#Image"}
#include <memory>
#include <string>

#include "engine/image/image.h"
#include "engine/runtime/component.h"
#include "engine/runtime/task.h"
#include "engine/runtime/world.h"
#include "engine/ui/image.h"

namespace kivo {

class ImgManagerTikko : public Component, public SingleInstance<ImgManagerTikko> {
  KIVO_COMPONENT(ImgManagerTikko)
 public:
  std::string link;
  Ref<ui::Image> img;

  template <class V>
  void Fields(V& v) {
    v.Field("link", link);
    v.Field("img", img);
  }
  void Awake() override;
  void Start() override;

  // Downloads the picture at LINK into IMG (kept through a reference: a row removed meanwhile
  // is left alone).
  void GetText(const std::string& link, Ref<ui::Image> img);
  // The name under which LINK's picture is shared in the run's picture cache.
  static std::string CacheKey(const std::string& link);

 private:
  Task<> Fetch(std::string link, Ref<ui::Image> img);
};

}  // namespace kivo
