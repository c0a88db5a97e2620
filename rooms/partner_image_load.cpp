/*
 * Puts one partner picture of the current room on a billboard when the component starts. Start
 * resolves the object's name through Slot, draws one address and looks for its picture in memory,
 * then on disk; when both miss, Fetch goes to the network. On success Fetch fills the disk folder
 * without touching the renderer, so the two methods meet through the file that a later Start
 * reads.
 */
#include "rooms/partner_image_load.h"

#include <random>

#include "core/game_session.h"
#include "core/image_cache.h"
#include "core/json_reader.h"
#include "engine/image/image_codec.h"
#include "engine/image/sprite_cache.h"
#include "engine/net/http_client.h"
#include "engine/runtime/log.h"
#include "engine/runtime/registry.h"
#include "engine/runtime/world.h"

namespace kivo {

KIVO_REGISTER_COMPONENT(PartnerImageLoad)

const std::vector<std::string>* PartnerImageLoad::Slot(const Details& d, std::string_view slot) {
  // The result points into the Details passed in and is valid only while that record lives. An
  // unknown name gives null, a known slot without pictures an empty list, so a caller must test
  // both.
  const std::vector<std::string>* list = nullptr;
  if (slot == "woodad")
    list = &d.woodad;
  else if (slot == "tvad")
    list = &d.tvad;
  else if (slot == "carre")
    list = &d.carre;
  else if (slot == "hrec")
    list = &d.hrec;
  else if (slot == "ovniad")
    list = &d.ovniad;
  else if (slot == "circle")
    list = &d.circle;
  else if (slot == "poster")
    list = &d.poster;
  else if (slot == "vrec")
    list = &d.vrec;
  return list;
}

void PartnerImageLoad::Start() {
  // The session's record: a private room is in no catalogue list.
  std::optional<Room> room = GameSession::CurrentRoom();
  if (!room || !room->details) return;
  roomId = room->id;
  // The coin fee alone picks the folder: a room costing 0 coins and 3 tickets still uses the
  // endless one.
  gameType = std::string(room->registerFeeCoin != 0 ? ImageCache::kRegularRoomFolder
                                                    : ImageCache::kEndlessRoomFolder);
  const std::vector<std::string>* slot = Slot(*room->details, object().name());
  if (!slot || slot->empty()) return;
  // One generator, seeded once, serves all billboards. The range includes both ends, so three
  // addresses give 0 to 2; without the empty check above, size() - 1 would wrap around at zero.
  static std::mt19937 pick{std::random_device{}()};
  const std::string& url =
      (*slot)[std::uniform_int_distribution<size_t>(0, slot->size() - 1)(pick)];
  std::string name = ImageCache::CacheName(url);
  auto path = ImageCache::PathOf(ImageCache::RoomFolder(gameType, roomId), name);
  if (!path) {
    log::Warning("A billboard picture has no usable name: " + url);
    return;
  }
  std::shared_ptr<const Sprite> sprite = pictures::Find(path->string());
  if (!sprite && !ImageCache::Exists(*path)) {
    // The task may outlive Start and the local room that url refers to, so Fetch takes both
    // strings by value.
    StartTask(Fetch(url, path->string()));
    return;
  }
  if (!sprite) {
    std::string error;
    auto bytes = ImageCache::Read(*path, error);
    auto image = bytes ? DecodeImage(*bytes, &error) : std::nullopt;
    // Put uses the same path key as Find above, so a later lookup of this picture can skip the
    // disk and the decoding.
    if (image) sprite = pictures::Put(path->string(), std::move(*image), name);
  }
  if (sprite && spriteRenderer) spriteRenderer->sprite = SpriteRef(sprite);
}

Task<> PartnerImageLoad::Fetch(std::string url, std::string path) {
  net::HttpRequest request{
      .method = net::HttpMethod::Get, .url = url, .kind = net::HttpResultKind::Bytes};
  Future<net::HttpResponse> download = net::HttpClient::For(world()).Send(std::move(request));
  net::HttpResponse r = co_await download;
  if (!r.ok) {
    log::Error("Error: " + r.error);
    if (spriteRenderer && blank2Sprite) spriteRenderer->sprite = blank2Sprite;
    co_return;
  }
  std::string error;
  // The span only views the response body, so r has to live until Store returns.
  std::span<const uint8_t> bytes(reinterpret_cast<const uint8_t*>(r.body.data()), r.body.size());
  if (!ImageCache::Store(bytes, path, DecodeLimits::FromSettings(), error))
    log::Warning("A billboard picture was not stored: " + error);
}

}  // namespace kivo
