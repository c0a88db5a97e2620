/*
 * Start reads the stored photo address once and, on a successful download, swaps the image's
 * sprite.
 */
#include "accounts/get_user_icon.h"

#include "core/json_reader.h"
#include "core/store_keys.h"
#include "engine/runtime/registry.h"
#include "engine/store/local_store.h"
#include "engine/ui/image.h"

namespace kivo {

KIVO_REGISTER_COMPONENT(GetUserIcon)

void GetUserIcon::Start() {
  LocalStore* store = LocalStore::Current();
  const std::string photo = store ? store->GetString(keys::kPhoto) : std::string();
  if (photo.empty() || !myImage || !JsonReader::instance) return;
  // The callback copies the image reference and not this component, so it can run after the
  // component is gone.
  JsonReader::instance->DownloadImage(photo, [image = myImage](std::shared_ptr<const Sprite> s) {
    if (s && image) image->sprite = SpriteRef(s);
  });
}

}  // namespace kivo
