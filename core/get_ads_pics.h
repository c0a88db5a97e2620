#pragma once
// The advertising pictures of the main screen: asks the backend for nbOfAds picture
// addresses (a JSON array of texts), makes one element per address from the template, in
// answer order, and fills each when its picture arrives, handing it to the carousel then. An
// empty list makes no element; an answer that is not a list of texts is logged and makes none.
//
// Layout: {"type": "GetAdsPics", "nbOfAds": 3, "imageTemplate": "@prefab:AdPicture",
//          "imageParent": "@Ads", "myCarousel": "@Ads#PictureCarousel"}
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/runtime/component.h"
#include "engine/runtime/layout.h"

namespace kivo {

class JsonReader;
class PictureCarousel;

class GetAdsPics : public Component {
  KIVO_COMPONENT(GetAdsPics)
 public:
  int nbOfAds = 3;
  PrefabRef imageTemplate;
  Ref<Object> imageParent;
  Ref<PictureCarousel> myCarousel;
  Ref<JsonReader> myJsonReader;
  std::vector<std::string> adLinks;

  template <class V>
  void Fields(V& v) {
    v.Field("nbOfAds", nbOfAds);
    v.Field("imageTemplate", imageTemplate);
    v.Field("imageParent", imageParent);
    v.Field("myCarousel", myCarousel);
  }
  std::string DidLoadLayout() override;
  void Start() override;

  void HandleDataCallback(std::optional<std::string> response);
  void SpawnImages();
  // The addresses of the answer; none (with ERROR) when it is not a JSON array of texts. Empty
  // texts are left out.
  static std::optional<std::vector<std::string>> ParseAdLinks(std::string_view text,
                                                              std::string& error);

 private:
  Task<> Fetch();
};

}  // namespace kivo
