/*
 * Fills a card from a room record and passes the card on when it is tapped. ShowRoom and
 * SetProductData both store a record first and then call Draw, which reads only the stored room
 * and game; closed rooms have a record and a drawing path of their own. Pictures arrive later
 * through Download's callback, while texts and fees are set at once. The tap methods give the
 * whole card to RoomPages, so the records must be set before a tap.
 */
#include "rooms/product_behaviour.h"

#include "core/json_reader.h"
#include "core/shaped_text.h"
#include "engine/runtime/log.h"
#include "engine/runtime/registry.h"
#include "rooms/room_pages.h"

namespace kivo {

KIVO_REGISTER_COMPONENT(ProductBehaviour)

const std::string& ProductBehaviour::voucherDescription() const {
  // The static empty string gives the returned reference something lasting to point at when there
  // is no product. Otherwise the reference points into the record and is good only until room is
  // replaced.
  static const std::string kNone;
  return room && room->product ? room->product->VoucherDescription : kNone;
}

void ProductBehaviour::ShowRoom(std::shared_ptr<const Room> _room,
                                std::shared_ptr<const Game> _game) {
  // A null record leaves the card and its earlier record untouched. A null game is accepted and
  // makes Draw use the product's logo.
  if (!_room) return;
  room = std::move(_room);
  game = std::move(_game);
  Draw(TimerProduct::ParseDate(room->finishDate));
}

// Needs room to be set, as it is dereferenced unchecked. END comes separately because ShowRoom
// parses it from the record while SetProductData receives it ready-made.
void ProductBehaviour::Draw(std::optional<double> end) {
  const Room& r = *room;
  // A room without a product is drawn as one with empty fields, so the empty checks below skip its
  // texts and pictures.
  const Product prize = r.product.value_or(Product{});
  if (isEndless) {
    SetEndlessGameSlogan(r.slogan);
    SetGameNameEndless(r.gameName);
  }
  timeNow = end;
  if (end && myTimerProduct) myTimerProduct->StartTimer(*end);
  // These two are overwritten even when the link is empty or the flag false, unlike the values
  // below.
  partnerUrl = r.partnerLink;
  isPlayed = r.isPlayed;
  // The plain values stay for the code that reads them; a value the room lacks keeps the one
  // the card had.
  if (!r.id.empty()) roomId = r.id;
  if (!prize.description.empty()) itemDescription = prize.description;
  if (!r.gameName.empty()) nameGame = r.gameName;
  if (!prize.productName.empty()) SetShapedText(itemName.Get(), prize.productName);
  if (!prize.VoucherDescription.empty())
    SetShapedText(voucherDescriptionText.Get(), prize.VoucherDescription);
  if (coinCost) coinCost->SetText(std::to_string(r.registerFeeCoin));
  if (ticketCost) ticketCost->SetText(std::to_string(r.registerFeeTicket));
  // A listed game decides alone: if its logo is empty, no logo is loaded and the product's is not
  // tried.
  const std::string& gameLogoUrl = game ? game->logoGame : prize.logoGame;
  if (!prize.itemImage.empty()) Download(prize.itemImage, itemImg, false);
  if (!gameLogoUrl.empty()) {
    Download(gameLogoUrl, gameLogo, true);
    if (gameLogoLeft) Download(gameLogoUrl, gameLogoLeft, true);
  }
  if (!r.partnerLogo.empty()) Download(r.partnerLogo, partnerLogo, true);
}

// Builds a record from loose values so that Draw has one source for both ways in. Fees, the played
// flag, the partner's logo and link and the slogan are replaced as given, even when empty; an
// empty partner logo merely starts no download. The unnamed parameter, the background address, is
// ignored.
void ProductBehaviour::SetProductData(std::string_view name, std::string_view voucherDescription,
                                      std::string_view logoUrl, std::string_view gameLogoSpriteUrl,
                                      std::string_view partnerLogoUrl, int coins, int tickets,
                                      std::string_view _itemDescription, std::string_view _nameGame,
                                      std::optional<double> _seconds, std::string_view _roomId,
                                      bool _isPlayed, std::string_view _partnerUrl,
                                      std::string_view, std::string_view _slogan) {
  // A record of the card's own, made from the values given; empty ones keep the card's.
  auto r = std::make_shared<Room>(room ? *room : Room{});
  Product prize = r->product.value_or(Product{});
  auto given = [](std::string& field, std::string_view value) {
    if (!value.empty()) field = std::string(value);
  };
  given(prize.productName, name);
  given(prize.VoucherDescription, voucherDescription);
  given(prize.itemImage, logoUrl);
  given(prize.logoGame, gameLogoSpriteUrl);
  given(prize.description, _itemDescription);
  given(r->gameName, _nameGame);
  given(r->id, _roomId);
  r->partnerLogo = std::string(partnerLogoUrl);
  r->registerFeeCoin = coins;
  r->registerFeeTicket = tickets;
  r->isPlayed = _isPlayed;
  r->partnerLink = std::string(_partnerUrl);
  r->slogan = std::string(_slogan);
  r->product = prize;
  room = std::move(r);
  // A game kept from an earlier ShowRoom would win over prize.logoGame in Draw and hide the logo
  // address just given.
  game = nullptr;
  Draw(_seconds);
}

void ProductBehaviour::Download(std::string_view url, Ref<ui::Image> image, bool logFailure) {
  if (!image) return;
  // The card's own reader comes first, the shared instance second.
  JsonReader* reader = myJsonReader ? myJsonReader.Get() : JsonReader::instance;
  if (!reader) {
    log::Warning("No picture loader: the card's pictures stay as they are.");
    return;
  }
  // The callback owns its copy of the image reference and tests it again, since the picture may
  // arrive much later. A missing picture leaves the old sprite in place; logFailure only decides
  // whether that is logged.
  reader->DownloadImage(std::string(url),
                        [image, logFailure](std::shared_ptr<const Sprite> sprite) {
                          if (!sprite) {
                            if (logFailure)
                              log::Error("Failed to download image or sprite is null.");
                            return;
                          }
                          if (image) image->sprite = SpriteRef(sprite);
                        });
}

// Replaces closedRoom and roomId but not room, so a card that showed an open room still holds that
// record. Empty picture addresses keep the sprites shown.
void ProductBehaviour::ShowClosedRoom(std::shared_ptr<const ClosedRooms> _room) {
  if (!_room) return;
  closedRoom = std::move(_room);
  roomId = closedRoom->id;
  SetShapedText(itemName.Get(), closedRoom->productName);
  LoadImage(closedRoom->itemImage, itemImg);
  LoadImage(closedRoom->gameLogo, gameLogo);
  LoadImage(closedRoom->partnerLogo, partnerLogo);
}

void ProductBehaviour::SetClosedRoomDetails(std::string_view _id, std::string_view _productName,
                                            std::string_view _productImg,
                                            std::string_view _gameLogo,
                                            std::string_view _productLogo) {
  // Copied for the same reason as in SetProductData, but here each given value overwrites its
  // field, even an empty one. _productLogo ends up as the partner's logo.
  auto r = std::make_shared<ClosedRooms>(closedRoom ? *closedRoom : ClosedRooms{});
  r->id = std::string(_id);
  r->productName = std::string(_productName);
  r->itemImage = std::string(_productImg);
  r->gameLogo = std::string(_gameLogo);
  r->partnerLogo = std::string(_productLogo);
  ShowClosedRoom(std::move(r));
}

void ProductBehaviour::LoadImage(std::string_view _name, Ref<ui::Image> _image) {
  // The loader reads the cache first (by the address's cache name) and downloads otherwise.
  if (_name.empty()) return;
  Download(_name, std::move(_image), false);
}

void ProductBehaviour::SetEndlessGameSlogan(std::string_view _slogan) {
  // The same slogan goes to two labels, so both must be updated together.
  SetShapedText(endlessSloganText.Get(), _slogan);
  SetShapedText(endlessSloganTextLeft.Get(), _slogan);
}

void ProductBehaviour::SetGameNameEndless(std::string_view _gameName) {
  SetShapedText(gameName.Get(), _gameName);
}

void ProductBehaviour::SetGameRoomData() {
  RoomPages::ShowRoom(*this);
}

void ProductBehaviour::GoToEndlessGame() {
  RoomPages::EnterEndless(*this);
}

void ProductBehaviour::SetClosedGameRoomData() {
  log::Info(roomId);
  RoomPages::ShowClosedRoom(*this);
}

}  // namespace kivo
