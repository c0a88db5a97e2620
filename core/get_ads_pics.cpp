/*
 * Fetches a list of picture links when the component starts and creates one picture element per
 * link. Start launches Fetch, whose answer passes through HandleDataCallback and ParseAdLinks to
 * SpawnImages. Each download then reports back on its own, possibly after the element or this
 * component has gone, so its handler checks both.
 */
#include "core/get_ads_pics.h"

#include <nlohmann/json.hpp>

#include "core/api.h"
#include "core/endpoints.h"
#include "core/json_reader.h"
#include "core/picture_carousel.h"
#include "engine/runtime/log.h"
#include "engine/runtime/registry.h"
#include "engine/runtime/world.h"
#include "engine/ui/image.h"

namespace kivo {

KIVO_REGISTER_COMPONENT(GetAdsPics)

std::string GetAdsPics::DidLoadLayout() {
  if (nbOfAds <= 0) return "nbOfAds must be above 0";
  if (imageTemplate.Empty()) return "imageTemplate (the picture element) is required";
  return {};
}

void GetAdsPics::Start() {
  // Set before Fetch starts, because SpawnImages needs the reader to download anything.
  myJsonReader.Reset(JsonReader::instance);
  StartTask(Fetch());
}

Task<> GetAdsPics::Fetch() {
  // Named: GCC 12 destroys temporaries of a co_await expression twice.
  ApiAnswer request = Api::GetDataAsync(Address(endpoints::kAds, std::to_string(nbOfAds)));
  ApiText answer = co_await request;
  HandleDataCallback(std::move(answer));
}

std::optional<std::vector<std::string>> GetAdsPics::ParseAdLinks(std::string_view text,
                                                                 std::string& error) {
  // The false argument turns exceptions off: malformed text yields a discarded value, tested next.
  nlohmann::json doc = nlohmann::json::parse(text, nullptr, false);
  if (doc.is_discarded()) return error = "the answer is not JSON", std::nullopt;
  if (!doc.is_array()) return error = "the answer is not a list", std::nullopt;
  std::vector<std::string> links;
  for (const nlohmann::json& item : doc) {
    // One non-text element rejects the whole list, while empty texts are just dropped: ["a", "",
    // "b"] gives two links, ["a", 1] gives none.
    if (!item.is_string()) return error = "an element of the list is not a text", std::nullopt;
    if (!item.get_ref<const std::string&>().empty()) links.push_back(item.get<std::string>());
  }
  return links;
}

void GetAdsPics::HandleDataCallback(std::optional<std::string> response) {
  if (!response) {
    log::Error("Error occurred while retrieving data.");
    return;
  }
  std::string error;
  std::optional<std::vector<std::string>> links = ParseAdLinks(*response, error);
  if (!links) {
    log::Error("Error parsing JSON: " + error);
    return;
  }
  // Replaced only after a successful parse, so a failed answer keeps the earlier links.
  adLinks = std::move(*links);
  SpawnImages();
}

void GetAdsPics::SpawnImages() {
  if (!imageParent) return;
  for (const std::string& link : adLinks) {
    Object* element = world().layouts().Instantiate(imageTemplate, imageParent.Get());
    auto* image = element ? element->GetComponentInChildren<ui::Image>(true) : nullptr;
    if (!image) {
      log::Error("The advertising template has no picture.");
      continue;
    }
    // Hidden until its picture is there, so an element never shows empty.
    image->SetEnabled(false);
    if (!myJsonReader) continue;
    Ref<ui::Image> target(image);
    Ref<GetAdsPics> self(this);
    myJsonReader->DownloadImage(link, [target, self](std::shared_ptr<const Sprite> sprite) {
      if (!sprite) {
        log::Error("Failed to download image or sprite is null.");
        return;
      }
      if (!target) return;
      target->sprite = SpriteRef(sprite);
      // With a carousel the picture is not enabled here, the carousel is told to update instead;
      // without one, or once this component is gone, it is shown directly.
      if (self && self->myCarousel) {
        self->myCarousel->UpdatePictures();
      } else {
        target->SetEnabled(true);
      }
    });
  }
}

}  // namespace kivo
