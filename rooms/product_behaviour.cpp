#include "rooms/product_behaviour.h"

#include "core/json_reader.h"
#include "engine/runtime/log.h"
#include "engine/runtime/registry.h"
#include "engine/text/arabic_fixer.h"
#include "rooms/room_pages.h"

namespace kivo {

KIVO_REGISTER_COMPONENT(ProductBehaviour)

void ProductBehaviour::SetShownText(ui::Label* label, std::string_view text) {
  if (!label) return;
  if (text::ArabicFixer::ContainsArabic(text)) {
    label->SetText(text::ArabicFixer::Fix(text, /*keepDiacritics=*/true));
    label->rightToLeft = true;
  } else {
    label->SetText(std::string(text));
    label->rightToLeft = false;
  }
}

void ProductBehaviour::SetProductData(std::string_view name, std::string_view voucherDescription,
                                      std::string_view logoUrl, std::string_view gameLogoSpriteUrl,
                                      std::string_view partnerLogoUrl, int coins, int tickets,
                                      std::string_view _itemDescription,
                                      std::string_view _nameGame, std::optional<double> _seconds,
                                      std::string_view _roomId, bool _isPlayed,
                                      std::string_view _partnerUrl, std::string_view,
                                      std::string_view _slogan) {
  if (isEndless) {
    SetEndlessGameSlogan(_slogan);
    SetGameNameEndless(_nameGame);
  }
  timeNow = _seconds;
  if (_seconds && myTimerProduct) myTimerProduct->StartTimer(*_seconds);
  partnerUrl = std::string(_partnerUrl);
  isPlayed = _isPlayed;
  if (!_roomId.empty()) roomId = std::string(_roomId);
  if (!name.empty()) SetShownText(itemName.Get(), name);
  if (!voucherDescription.empty()) {
    voucherDescription_ = std::string(voucherDescription);
    SetShownText(voucherDescriptionText.Get(), voucherDescription);
  }
  if (!_itemDescription.empty()) itemDescription = std::string(_itemDescription);
  if (!_nameGame.empty()) nameGame = std::string(_nameGame);
  if (coinCost) coinCost->SetText(std::to_string(coins));
  if (ticketCost) ticketCost->SetText(std::to_string(tickets));
  if (!logoUrl.empty()) Download(logoUrl, itemImg, false);
  if (!gameLogoSpriteUrl.empty()) {
    Download(gameLogoSpriteUrl, gameLogo, true);
    if (gameLogoLeft) Download(gameLogoSpriteUrl, gameLogoLeft, true);
  }
  if (!partnerLogoUrl.empty()) Download(partnerLogoUrl, partnerLogo, true);
}

void ProductBehaviour::Download(std::string_view url, Ref<ui::Image> image, bool logFailure) {
  if (!image) return;
  JsonReader* reader = myJsonReader ? myJsonReader.Get() : JsonReader::instance;
  if (!reader) {
    log::Warning("No picture loader: the card's pictures stay as they are.");
    return;
  }
  reader->DownloadImage(std::string(url),
                        [image, logFailure](std::shared_ptr<const Sprite> sprite) {
                          if (!sprite) {
                            if (logFailure) log::Error("Failed to download image or sprite is null.");
                            return;
                          }
                          if (image) image->sprite = SpriteRef(sprite);
                        });
}

void ProductBehaviour::SetClosedRoomDetails(std::string_view _id, std::string_view _productName,
                                            std::string_view _productImg,
                                            std::string_view _gameLogo,
                                            std::string_view _productLogo) {
  roomId = std::string(_id);
  SetShownText(itemName.Get(), _productName);
  LoadImage(_productImg, itemImg);
  LoadImage(_gameLogo, gameLogo);
  LoadImage(_productLogo, partnerLogo);
}

void ProductBehaviour::LoadImage(std::string_view _name, Ref<ui::Image> _image) {
  // The loader reads the cache first (by the address's cache name) and downloads otherwise.
  if (_name.empty()) return;
  Download(_name, std::move(_image), false);
}

void ProductBehaviour::SetEndlessGameSlogan(std::string_view _slogan) {
  SetShownText(endlessSloganText.Get(), _slogan);
  SetShownText(endlessSloganTextLeft.Get(), _slogan);
}

void ProductBehaviour::SetGameNameEndless(std::string_view _gameName) {
  SetShownText(gameName.Get(), _gameName);
}

}  // namespace kivo

namespace kivo {

void ProductBehaviour::SetGameRoomData() {
  RoomPages::ShowRoom(*this);
}

void ProductBehaviour::GoToEndlessGame() { RoomPages::EnterEndless(*this); }

void ProductBehaviour::SetClosedGameRoomData() {
  log::Info(roomId);
  RoomPages::ShowClosedRoom(*this);
}

}  // namespace kivo
