#pragma once
// The prize panel of the tap screen (`KivoDisplayTikko`): the product name and picture and the
// partner's logo of the room being played, from the catalogue, so every room shows its own
// prize.
//
// Layout: {"type": "KivoDisplayTikko", "productName": "@.../Name#Label",
//          "productImg": "@.../Product#Image", "partnerImg": "@.../Partner#Image"}
#include <string>

#include "engine/runtime/component.h"
#include "engine/ui/image.h"
#include "engine/ui/label.h"

namespace kivo {

class KivoDisplayTikko : public Component {
  KIVO_COMPONENT(KivoDisplayTikko)
 public:
  Ref<ui::Label> productName;
  Ref<ui::Image> productImg;
  Ref<ui::Image> partnerImg;
  std::string product;
  std::string partner;

  template <class V>
  void Fields(V& v) {
    v.Field("productName", productName);
    v.Field("productImg", productImg);
    v.Field("partnerImg", partnerImg);
  }
  void OnEnable() override;

 private:
  void Load(const std::string& link, Ref<ui::Image> img);
};

}  // namespace kivo
