/*
 * Checks the coin's worth at load, finds the scene's picture holder at Start, then polls each
 * frame until the pictures of its kind are in and copies the holder's sprite once.
 */
#include "games/platformer/coin_controller_zumbo.h"

#include "engine/render/sprite_renderer.h"
#include "engine/runtime/registry.h"
#include "engine/runtime/world.h"
#include "games/platformer/get_coin_image_zumbo.h"

namespace kivo::zumbo {

KIVO_REGISTER_COMPONENT(CoinControllerZumbo)

std::string CoinControllerZumbo::DidLoadLayout() {
  if (value < 1) return "CoinControllerZumbo.value must be at least 1";
  return {};
}

void CoinControllerZumbo::Start() {
  holder_.Reset(world().FindByName(
      myCoinType == CoinType::coin ? "CoinDownloadedSprite" : "GemDownloadedSprite", true));
}

void CoinControllerZumbo::Update() {
  if (pictureTaken_ || !holder_ || !GetCoinImageZumbo::AllDownloaded(myCoinType)) return;
  // Set before the checks below, so a missing renderer or sprite is not retried and the coin keeps
  // its built-in picture.
  pictureTaken_ = true;
  auto* from = holder_->GetComponent<SpriteRenderer>();
  auto* to = object().GetComponent<SpriteRenderer>();
  if (!from || !to || !from->sprite) return;
  // A downloaded picture has its own pixel size: it is drawn at the built-in picture's size.
  const Vec2 size = to->NaturalSize();
  // The size is taken before this swap, while the renderer still holds the built-in picture.
  to->sprite = from->sprite;
  to->drawMode = SpriteRenderer::DrawMode::Sliced;
  to->size = size;
}

}  // namespace kivo::zumbo
