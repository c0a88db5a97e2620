#pragma once
// One row of the winners list: the product and its picture, the game's logo, and the winner's
// nickname, picture and winning score. Pictures come from the picture cache, or are downloaded
// and shown when they arrive; one that cannot be had leaves the row's picture as laid out.
//
// Layout (on the row template's root):
//   {"type": "WinnersDetailHolderBehaviour", "productName": "@Product#Label",
//    "score": "@Score#Label", "username": "@Name#Label", "productImage": "@Picture#Image",
//    "gameLogo": "@Logo#Image", "playerIcon": "@Avatar#Image"}
#include <string>

#include "engine/runtime/component.h"

namespace kivo {

namespace ui {
class Image;
class Label;
}  // namespace ui

class JsonReader;

class WinnersDetailHolderBehaviour : public Component {
  KIVO_COMPONENT(WinnersDetailHolderBehaviour)
 public:
  Ref<ui::Label> productName;
  Ref<ui::Label> score;
  Ref<ui::Label> username;
  Ref<ui::Image> productImage;
  Ref<ui::Image> gameLogo;
  Ref<ui::Image> playerIcon;
  Ref<JsonReader> jsonReader;

  template <class V>
  void Fields(V& v) {
    v.Field("productName", productName);
    v.Field("score", score);
    v.Field("username", username);
    v.Field("productImage", productImage);
    v.Field("gameLogo", gameLogo);
    v.Field("playerIcon", playerIcon);
  }

  void SetDetails(std::string _productName, std::string _username, std::string _productImg,
                  std::string _playerIcon, std::string _gameLogo, JsonReader* _jsonReader);
  // The winning score; an empty one leaves the label empty.
  void SetScore(std::string _score);

 private:
  void Load(const std::string& url, const Ref<ui::Image>& image);
};

}  // namespace kivo
