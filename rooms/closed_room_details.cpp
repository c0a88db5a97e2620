/*
 * Fills the page from one catalogue room, using pictures already in memory or in the disk cache;
 * nothing is downloaded here. setDetailsOfClosedRoom finds the room, keeps its partner link for
 * OpenPartnerLink, then sets the three pictures and walks the ranking rows. Pictures go through
 * CachedPicture, which can return null, and the image then keeps the sprite it has.
 */
#include "rooms/closed_room_details.h"

#include "core/game_data.h"
#include "core/image_cache.h"
#include "core/json_reader.h"
#include "core/shaped_text.h"
#include "engine/image/image_codec.h"
#include "engine/image/sprite_cache.h"
#include "engine/platform/browser.h"
#include "engine/platform/platform.h"
#include "engine/runtime/log.h"
#include "engine/runtime/registry.h"
#include "engine/runtime/world.h"
#include "engine/ui/label.h"

namespace kivo {

KIVO_REGISTER_COMPONENT(ClosedRoomDetails)

namespace {

void ShowPicture(const Ref<ui::Image>& image, std::string_view url) {
  if (!image) return;
  if (auto sprite = ClosedRoomDetails::CachedPicture(url)) image->sprite = SpriteRef(sprite);
}

}  // namespace

// Looks among the shared sprites first, then on disk, and stores a decoded file under its path,
// the same key Find uses, so a later call for that address can skip the reading and decoding. An
// address without a cache name or path, a missing file and a failed read or decode all give null.
std::shared_ptr<const Sprite> ClosedRoomDetails::CachedPicture(std::string_view url) {
  std::string name = ImageCache::CacheName(url);
  if (name.empty()) return nullptr;
  auto path = ImageCache::PathOf("", name);
  if (!path) return nullptr;
  if (auto shared = pictures::Find(path->string())) return shared;
  if (!ImageCache::Exists(*path)) return nullptr;
  std::string error;
  auto bytes = ImageCache::Read(*path, error);
  if (!bytes) {
    log::Warning("A cached picture could not be read: " + error);
    return nullptr;
  }
  auto image = DecodeImage(*bytes, &error);
  if (!image) {
    log::Warning("A cached picture does not decode: " + name);
    return nullptr;
  }
  return pictures::Put(path->string(), std::move(*image), name);
}

void ClosedRoomDetails::setDetailsOfClosedRoom(std::string roomId) {
  GameData* data = myGameData ? myGameData.Get() : GameData::instance;
  std::shared_ptr<ClosedRooms> room = data ? data->FindClosedRoomById(roomId) : nullptr;
  // An unknown id returns before anything is changed, so the page and partnerLink keep the
  // previous room's values.
  if (!room) {
    log::Warning("No closed room with the id " + roomId + " in the catalogue.");
    return;
  }
  partnerLink = room->partnerLink;
  ShowPicture(gameLogo, room->gameLogo);
  ShowPicture(partnerlogo, room->partnerLogo);
  ShowPicture(partnerProductImg, room->itemImage);

  static const std::vector<ListParticipant> kNone;
  const std::vector<ListParticipant>& people =
      room->listParticipant ? *room->listParticipant : kNone;
  for (size_t i = 0; i < leaderboard.size(); ++i) {
    Object* row = leaderboard[i].Get();
    if (!row) continue;
    // With 10 rows and 3 participants, rows 0 to 2 are filled and rows 3 to 9 hidden; a room
    // without a list counts as having no participants and hides them all.
    if (i >= people.size()) {
      row->SetActive(false);
      continue;
    }
    row->SetActive(true);
    const ListParticipant& p = people[i];
    if (Object* score = row->Find("Score"))
      if (auto* label = score->GetComponent<ui::Label>()) label->SetText(std::to_string(p.score));
    if (Object* name = row->Find("Name"))
      SetShapedText(name->GetComponent<ui::Label>(), p.nickName);
    Object* avatar = row->Find("Avatar");
    ui::Image* picture = avatar ? avatar->GetComponent<ui::Image>() : nullptr;
    if (!picture) continue;
    std::string cacheName = ImageCache::CacheName(p.photo);
    if (cacheName == "default woman") {
      picture->sprite = defaultwoman;
    } else if (cacheName == "default man") {
      picture->sprite = defaultman;
    } else if (auto sprite = CachedPicture(p.photo)) {
      picture->sprite = SpriteRef(sprite);
    }
  }
}

void ClosedRoomDetails::OpenPartnerLink() {
  if (partnerLink.empty()) return;
  Platform::browser().Open(partnerLink);
}

}  // namespace kivo
