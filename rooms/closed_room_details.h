#pragma once
// The closed-room page: the room's game, partner and prize pictures and its final ranking,
// from the catalogue's closed rooms and the picture cache. Row i shows participant i; rows
// beyond the last participant are hidden, participants beyond the last row are not shown.
// An avatar named "default woman" or "default man" is the built-in picture.
//
// Layout: {"type": "ClosedRoomDetails", "gameLogo": "@./GameLogo#Image",
//          "partnerlogo": "@./PartnerLogo#Image", "partnerProductImg": "@./Prize#Image",
//          "defaultwoman": "sprites/avatar_woman.png", "defaultman": "sprites/avatar_man.png",
//          "leaderboard": ["@./Ranking/Row1", ...]}
// Each row holds "Score" and "Name" labels and an "Avatar" image (prefab ClosedRankingRow).
#include <memory>
#include <string>
#include <vector>

#include "engine/image/sprite_cache.h"
#include "engine/runtime/object.h"
#include "engine/ui/image.h"
#include "rooms/room_entry.h"

namespace kivo {

class GameData;

class ClosedRoomDetails : public ClosedRoomDetailsPage {
  KIVO_COMPONENT(ClosedRoomDetails)
 public:
  Ref<GameData> myGameData;
  Ref<ui::Image> gameLogo;
  Ref<ui::Image> partnerlogo;
  Ref<ui::Image> partnerProductImg;
  SpriteRef defaultwoman;
  SpriteRef defaultman;
  std::vector<Ref<Object>> leaderboard;
  // The partner's page, opened by the partner logo and the prize picture.
  std::string partnerLink;

  template <class V>
  void Fields(V& v) {
    v.Field("myGameData", myGameData);
    v.Field("gameLogo", gameLogo);
    v.Field("partnerlogo", partnerlogo);
    v.Field("partnerProductImg", partnerProductImg);
    v.Field("defaultwoman", defaultwoman);
    v.Field("defaultman", defaultman);
    v.Field("leaderboard", leaderboard);
    v.Op("OpenPartnerLink", &ClosedRoomDetails::OpenPartnerLink);
  }

  void setDetailsOfClosedRoom(std::string roomId) override;
  void OpenPartnerLink();

  // The cached picture of URL (cache name of its address), pivot centred; none when the cache
  // lacks it or it does not decode.
  static std::shared_ptr<const Sprite> CachedPicture(std::string_view url);
};

}  // namespace kivo
