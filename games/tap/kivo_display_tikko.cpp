/*
 * Fills the prize panel from the current room each time the component is enabled. OnEnable copies
 * the two picture links into its fields, and Load hands each to JsonReader with a callback that
 * sets the sprite.
 */
#include "games/tap/kivo_display_tikko.h"

#include "core/json_reader.h"
#include "core/shaped_text.h"
#include "engine/runtime/registry.h"
#include "games/tap/tk_room.h"

namespace kivo {

KIVO_REGISTER_COMPONENT(KivoDisplayTikko)

void KivoDisplayTikko::OnEnable() {
  auto room = TikkoRoom();
  if (!room) return;
  if (productName && room->product) SetShapedText(productName.Get(), room->product->productName);
  product = room->product ? room->product->itemImage : "";
  partner = room->partnerLogo;
  Load(product, productImg);
  Load(partner, partnerImg);
}

void KivoDisplayTikko::Load(const std::string& link, Ref<ui::Image> img) {
  if (link.empty() || !img || !JsonReader::instance) return;
  // The callback holds its own copy of the reference and tests it on arrival, as the image may
  // have been removed by then.
  JsonReader::instance->DownloadImage(link, [img](std::shared_ptr<const Sprite> s) {
    // A picture that does not arrive leaves the holder as it was.
    if (s && img) img->sprite = SpriteRef(s);
  });
}

}  // namespace kivo
