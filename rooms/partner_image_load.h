#pragma once
// A partner billboard inside a game scene: its object's name picks a slot of the played room's
// partner pictures ("woodad", "tvad", "carre", "hrec", "ovniad", "circle", "poster", "vrec");
// one address of that slot, chosen at random, is shown from the room's picture folder. A
// picture not yet there is downloaded into the folder and shows from the next start. A failed
// download shows the blank picture this time and stores nothing, so the real picture is still
// fetched next time.
//
// Layout: {"type": "PartnerImageLoad", "spriteRenderer": "@.#SpriteRenderer",
//          "blank2Sprite": "sprites/blank_billboard.png"} on an object named after its slot.
#include <string>

#include "core/catalogue.h"
#include "engine/image/sprite_cache.h"
#include "engine/render/sprite_renderer.h"
#include "engine/runtime/component.h"

namespace kivo {

class PartnerImageLoad : public Component {
  KIVO_COMPONENT(PartnerImageLoad)
 public:
  std::string roomId;
  Ref<SpriteRenderer> spriteRenderer;
  // "RegularRoom" or "EndlessRoom", from the room's coin fee.
  std::string gameType;
  SpriteRef blank2Sprite;

  template <class V>
  void Fields(V& v) {
    v.Field("spriteRenderer", spriteRenderer);
    v.Field("blank2Sprite", blank2Sprite);
  }
  void Start() override;

  // The addresses of the slot named SLOT; none for another name.
  static const std::vector<std::string>* Slot(const Details& details, std::string_view slot);

 private:
  Task<> Fetch(std::string url, std::string path);
};

}  // namespace kivo
