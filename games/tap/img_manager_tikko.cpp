/*
 * Loads a picture into an image holder, from the shared cache when it is there and over HTTP
 * otherwise. GetText makes that choice, and Fetch downloads, decodes and caches before it sets the
 * sprite. The cache key is built by CacheKey on both paths, so a later request finds what an
 * earlier one stored.
 */
#include "games/tap/img_manager_tikko.h"

#include <span>

#include "engine/image/image_codec.h"
#include "engine/image/sprite_cache.h"
#include "engine/net/http_client.h"
#include "engine/runtime/log.h"
#include "engine/runtime/registry.h"

namespace kivo {

KIVO_REGISTER_COMPONENT(ImgManagerTikko)

std::string ImgManagerTikko::CacheKey(const std::string& link) {
  // Not a file path, so it never meets a picture of the cache folder under the same name.
  return "tikko-picture:" + link;
}

void ImgManagerTikko::Awake() {
  ClaimInstance();
}

void ImgManagerTikko::Start() {
  // A copy that did not get the role in Awake loads nothing.
  if (instance == this && !link.empty()) GetText(link, img);
}

void ImgManagerTikko::GetText(const std::string& address, Ref<ui::Image> holder) {
  if (address.empty() || !holder) return;
  if (auto shared = pictures::Find(CacheKey(address))) {
    holder->sprite = SpriteRef(shared);
    return;
  }
  StartTask(Fetch(address, holder));
}

// Both parameters are taken by value because the caller's string may be gone when the task resumes
// after the request.
Task<> ImgManagerTikko::Fetch(std::string address, Ref<ui::Image> holder) {
  net::HttpRequest request{
      .method = net::HttpMethod::Get, .url = address, .kind = net::HttpResultKind::Bytes};
  net::HttpResponse r = co_await net::HttpClient::For(world()).Send(std::move(request));
  if (!r.ok) {
    log::Error("Error: " + r.error);
    co_return;
  }
  std::string error;
  std::span<const uint8_t> bytes(reinterpret_cast<const uint8_t*>(r.body.data()), r.body.size());
  auto image = DecodeImage(bytes, &error);
  if (!image) {
    log::Error("Error: " + error);
    co_return;
  }
  auto sprite = pictures::Put(CacheKey(address), std::move(*image), address);
  // The holder is tested again since it may have been removed during the download; the picture is
  // cached either way.
  if (sprite && holder) holder->sprite = SpriteRef(sprite);
}

}  // namespace kivo
