/*
 * Builds a list of avatar buttons from the backend's answer and sends the player's pick back.
 * Start requests the list, and HandleIcons replaces the old buttons, starts one download per
 * picture and sizes the container. A click goes through ChooseIcon to SendChoice, while
 * MarkSelected moves the marker at once, before the backend has answered. buttons_ and userIcons
 * share the same order, so an index into one is valid for the other.
 */
#include "accounts/icon_spawner.h"

#include "core/api.h"
#include "core/constants.h"
#include "core/json_reader.h"
#include "core/store_keys.h"
#include "engine/json/escape.h"
#include "engine/json/record.h"
#include "engine/runtime/log.h"
#include "engine/runtime/registry.h"
#include "engine/runtime/world.h"
#include "engine/store/local_store.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/layout_group.h"
#include "engine/ui/rect_transform.h"
#include "rooms/money_manager.h"

namespace kivo {

KIVO_REGISTER_COMPONENT(IconSpawner)

namespace {

// Accepts null and childless objects, so calls can be nested to reach the marker two levels down
// without a check at each level.
Object* FirstChild(Object* o) {
  return o && !o->children().empty() ? o->children().front().get() : nullptr;
}

}  // namespace

std::string IconSpawner::DidLoadLayout() {
  if (avatarIcon.Empty()) return "avatarIcon must name the avatar button's template";
  if (iconsUrl.empty() || setPhotoUrl.empty()) return "iconsUrl and setPhotoUrl must be set";
  return {};
}

void IconSpawner::Start() {
  log::Error("SPAWNED ICONS " + iconsUrl);
  StartTask(Api::GetData(Constants::ip + iconsUrl, [this](ApiText answer) {
    if (!answer) {
      log::Error("Error occurred while retrieving data.");
      return;
    }
    HandleIcons(*answer);
  }));
}

void IconSpawner::HandleIcons(const std::string& answer) {
  MoneyManager::LoadMoneyData();
  log::Info("Response JSON: " + answer);
  // The answer is a bare array, while the reader fills a record with named fields, so it is
  // wrapped first: [{"id":"1"}] becomes {"userIcons":[{"id":"1"}]}.
  JsonResult<UserIconWrapper> list = FromJson<UserIconWrapper>("{\"userIcons\":" + answer + "}");
  if (!list) {
    log::Error("The avatar list could not be read: " + list.error);
    return;
  }
  // The old buttons go only after the new list has been read, so an unreadable answer leaves the
  // present picker on screen.
  for (const Ref<Object>& b : buttons_)
    if (b) world().Destroy(b.Get());
  buttons_.clear();
  userIcons = std::move(list->userIcons);
  // Without a container the list is still kept in userIcons, but no buttons are made.
  if (!content) return;
  const std::string current =
      LocalStore::Current() ? LocalStore::Current()->GetString(keys::kPhoto) : std::string();
  Vec2 cell{0, 0};
  for (size_t i = 0; i < userIcons.size(); ++i) {
    Object* button = world().layouts().Instantiate(avatarIcon, content.Get());
    if (!button) return;
    buttons_.emplace_back(button);
    // The size is taken from the button itself; the last one read sets the row height used for a
    // column below.
    if (auto* rect = button->GetComponent<ui::RectTransform>()) cell = rect->sizeDelta;
    const std::string link = userIcons[i].avatarLink;
    if (auto* b = button->GetComponent<ui::Button>()) {
      const int index = static_cast<int>(i);
      // link and index are captured by value, because each button must remember its own avatar
      // after the loop has moved on.
      b->onClick.AddListener([this, link, index] {
        ChooseIcon(link);
        MarkSelected(index);
      });
    }
    Object* picture = FirstChild(button);
    if (JsonReader::instance && picture)
      JsonReader::instance->DownloadImageWithoutSaving(
          link, [image = Ref<ui::Image>(picture->GetComponent<ui::Image>())](
                    std::shared_ptr<const Sprite> s) {
            if (s && image) image->sprite = SpriteRef(s);
          });
    if (Object* marker = FirstChild(picture)) marker->SetActive(link == current);
  }
  // The container grows with the list: downwards for a column of avatars, from its middle
  // top; along the row, as the layout anchors it, for a row.
  if (auto* rect = content->GetComponent<ui::RectTransform>()) {
    const float n = static_cast<float>(userIcons.size());
    if (auto* grid = content->GetComponent<ui::GridLayoutGroup>()) {
      // With cells 100 wide, spacing 20 and 5 avatars, the width becomes (100 + 20) * 5 = 600; the
      // height stays as it was.
      rect->sizeDelta = {(grid->cellSize.x + grid->spacing.x) * n, rect->sizeDelta.y};
    } else {
      rect->anchorMin = rect->anchorMax = rect->pivot = {0.5f, 1.0f};
      // With buttons 90 high and kSpacing 10, 5 avatars give (90 + 10) * 5 = 500; the width stays
      // as it was.
      rect->sizeDelta = {rect->sizeDelta.x, (cell.y + kSpacing) * n};
    }
  }
}

// An index that matches no button, such as -1, switches every marker off.
void IconSpawner::MarkSelected(int index) {
  for (size_t i = 0; i < buttons_.size(); ++i)
    if (Object* marker = FirstChild(FirstChild(buttons_[i].Get())))
      marker->SetActive(static_cast<int>(i) == index);
}

void IconSpawner::ChooseIcon(std::string avatarLink) {
  // One choice at a time: a click while a request is under way sends nothing.
  if (choosing_) return;
  StartTask(SendChoice(std::move(avatarLink)));
}

// The link is taken by value so that it lives in the coroutine's own frame and is still valid
// after the wait.
Task<> IconSpawner::SendChoice(std::string avatarLink) {
  choosing_ = true;
  LocalStore* store = LocalStore::Current();
  const std::string clientId = store ? store->GetString(keys::kClientId) : std::string();
  ApiText answer = co_await Api::PutAsync(Constants::ip + setPhotoUrl + Api::PathSegment(clientId),
                                          "{\"photo\":" + JsonQuote(avatarLink) + "}");
  // Cleared before the outcome is looked at, so a new choice is possible after success and failure
  // alike.
  choosing_ = false;
  if (!answer) {
    log::Error("Error occurred while retrieving data.");
    // The marker goes back to the avatar the backend holds.
    const std::string current = store ? store->GetString(keys::kPhoto) : std::string();
    // Stays -1 when the stored avatar is not in the list, which leaves no button marked.
    int index = -1;
    for (size_t i = 0; i < userIcons.size(); ++i)
      if (userIcons[i].avatarLink == current) index = static_cast<int>(i);
    MarkSelected(index);
    co_return;
  }
  // Kept only once the backend took it, so the device never shows an avatar the account
  // does not have.
  if (store) {
    store->SetString(keys::kPhoto, avatarLink);
    store->Save();
  }
  // During sign-up the player stays here and may continue; elsewhere the active scene is loaded
  // again.
  if (isSignUp) {
    if (continueButton) continueButton->SetInteractable(true);
  } else {
    world().LoadScene(world().activeSceneName());
  }
}

}  // namespace kivo
