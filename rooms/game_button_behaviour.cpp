/*
 * Fills one game tile and passes its game on to the description page. SetGameData sets the texts
 * at once, while the logo arrives later through a download callback. OpenDescription reuses the
 * kept name, description and current logo, so SetGameData has to run before a tap.
 */
#include "rooms/game_button_behaviour.h"

#include "core/json_reader.h"
#include "core/shaped_text.h"
#include "engine/runtime/log.h"
#include "engine/runtime/registry.h"
#include "engine/runtime/world.h"
#include "engine/ui/button.h"
#include "rooms/product_behaviour.h"
#include "rooms/room_pages.h"
#include "rooms/spawn_manager_game_description.h"

namespace kivo {

KIVO_REGISTER_COMPONENT(GameButtonBehaviour)

void GameButtonBehaviour::OnEnable() {
  mySpawnManagerGameDescription.Reset(RoomPages::GameDescriptionPage(world()));
  myJsonReader.Reset(JsonReader::instance);
}

void GameButtonBehaviour::SetGameData(std::string_view name, std::string_view genre,
                                      std::string_view logoUrl, std::string_view _gameDescription) {
  name_ = std::string(name);
  SetShapedText(gameName.Get(), name);
  SetShapedText(gameGenre.Get(), genre);
  gameDescription = std::string(_gameDescription);
  // Without an address the texts are already set and the image keeps its present sprite.
  if (logoUrl.empty()) return;
  JsonReader* reader = myJsonReader ? myJsonReader.Get() : JsonReader::instance;
  if (!reader) return;
  // The callback captures this Ref and not the tile, so it can still run after the tile is gone;
  // the Ref is tested again before the sprite is set.
  Ref<ui::Image> logo = gameLogo;
  reader->DownloadImage(std::string(logoUrl), [logo](std::shared_ptr<const Sprite> sprite) {
    if (!sprite) {
      log::Error("Failed to download image or sprite is null.");
      return;
    }
    if (logo) logo->sprite = SpriteRef(sprite);
  });
}

void GameButtonBehaviour::SetLocked(bool isLocked) {
  if (auto* button = object().GetComponent<ui::Button>()) button->interactable = !isLocked;
  if (lockedSprite) lockedSprite->SetActive(isLocked);
}

void GameButtonBehaviour::OpenDescription() {
  SpawnManagerGameDescription* page = mySpawnManagerGameDescription
                                          ? mySpawnManagerGameDescription.Get()
                                          : RoomPages::GameDescriptionPage(world());
  if (!page) {
    log::Warning("No game description page in this screen.");
    return;
  }
  // The logo is read at the tap, so a tap before the download ends passes whatever sprite the
  // image holds then.
  page->AssignData(gameLogo ? gameLogo->sprite : SpriteRef(), gameDescription, name_);
  RoomPages::OpenPageOf(*page);
}

}  // namespace kivo
