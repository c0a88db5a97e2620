/*
 * Fills one winner row from plain texts and picture addresses. SetDetails writes the names at once
 * and hands each address to Load, which sets the picture later from a callback; SetScore is
 * separate and can be called in either order.
 */
#include "rooms/winners_detail_holder_behaviour.h"

#include "core/json_reader.h"
#include "core/shaped_text.h"
#include "engine/runtime/registry.h"
#include "engine/ui/image.h"
#include "engine/ui/label.h"

namespace kivo {

KIVO_REGISTER_COMPONENT(WinnersDetailHolderBehaviour)

void WinnersDetailHolderBehaviour::SetDetails(std::string _productName, std::string _username,
                                              std::string _productImg, std::string _playerIcon,
                                              std::string _gameLogo, JsonReader* _jsonReader) {
  // Set before the Load calls, which do nothing without a reader.
  jsonReader.Reset(_jsonReader);
  // Product names and nicknames come from the backend and may be Arabic.
  if (productName) SetShapedText(productName.Get(), _productName);
  if (username) SetShapedText(username.Get(), _username);
  Load(_productImg, productImage);
  Load(_gameLogo, gameLogo);
  Load(_playerIcon, playerIcon);
}

void WinnersDetailHolderBehaviour::SetScore(std::string _score) {
  if (score) score->text = std::move(_score);
}

void WinnersDetailHolderBehaviour::Load(const std::string& url, const Ref<ui::Image>& image) {
  if (!jsonReader || !image || url.empty()) return;
  // The image reference is copied into the callback and tested again there, since the picture may
  // arrive after the row has gone.
  jsonReader->DownloadImage(url, [image](std::shared_ptr<const Sprite> s) {
    if (s && image) image->sprite = SpriteRef(s);
  });
}

}  // namespace kivo
