/*
 * Downloads one picture per source and keeps, for each coin type, shared totals of live sources
 * and finished downloads. Awake adds a source, the download callback adds a finished picture and
 * OnDestroy takes both back. AllDownloaded compares the two totals.
 */
#include "games/platformer/get_coin_image_zumbo.h"

#include "core/constants.h"
#include "core/json_reader.h"
#include "engine/render/sprite_renderer.h"
#include "engine/runtime/log.h"
#include "engine/runtime/registry.h"
#include "engine/ui/image.h"

namespace kivo::zumbo {

KIVO_REGISTER_COMPONENT(GetCoinImageZumbo)

GetCoinImageZumbo::Counts& GetCoinImageZumbo::CountsOf(CoinType type) {
  // Static, so the totals outlive any one scene; they stay right only because OnDestroy undoes
  // what Awake added.
  static Counts coins, gems;
  return type == CoinType::gem ? gems : coins;
}

bool GetCoinImageZumbo::AllDownloaded(CoinType type) {
  const Counts& c = CountsOf(type);
  // Two pictures for three sources is still false, and so is no source at all.
  return c.sources > 0 && c.downloaded == c.sources;
}

// Counted from Awake, so a coin made in the same frame as its scene sees every source.
void GetCoinImageZumbo::Awake() {
  registered_ = true;
  ++CountsOf(myCoinType).sources;
}

void GetCoinImageZumbo::OnDestroy() {
  if (!registered_) return;
  registered_ = false;
  Counts& c = CountsOf(myCoinType);
  --c.sources;
  // Uses myCoinType again, so the type must not change between Awake and here.
  if (isImageDownloaded) --c.downloaded;
}

void GetCoinImageZumbo::Start() {
  if (imgUrl.empty() || !JsonReader::instance) return;
  const std::string url = imgUrl.front() == '/' ? Constants::ip + imgUrl : imgUrl;
  // The callback holds a Ref, not a bare this, because the picture may arrive after the source is
  // destroyed.
  JsonReader::instance->DownloadImage(url, [self = Ref<GetCoinImageZumbo>(this)](
                                               std::shared_ptr<const Sprite> s) {
    if (!self) return;
    if (!s) {
      log::Warning("GetCoinImageZumbo: no picture at " + self->imgUrl + "; the built-in one stays");
      return;
    }
    if (self->mySpriteUI) self->mySpriteUI->sprite = SpriteRef(s);
    if (self->mySprite) self->mySprite->sprite = SpriteRef(s);
    // Counts a source once even if a picture arrives again, and not after OnDestroy has taken its
    // share back.
    if (!self->isImageDownloaded && self->registered_) ++CountsOf(self->myCoinType).downloaded;
    self->isImageDownloaded = true;
  });
}

}  // namespace kivo::zumbo
