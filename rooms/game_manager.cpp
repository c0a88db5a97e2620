/*
 * Switches the main screen's pages and restores the interface language. Enabling the hub publishes
 * it as the shared instance and then selects the stored language. The Go methods only change which
 * pages are visible; they put no data into them.
 */
#include "rooms/game_manager.h"

#include "core/main_ui_manager.h"
#include "core/store_keys.h"
#include "engine/runtime/registry.h"
#include "engine/store/local_store.h"
#include "engine/text/localization.h"
#include "rooms/game_room_manager.h"
#include "rooms/spawn_manager_game_description.h"

namespace kivo {

KIVO_REGISTER_COMPONENT(GameManager)

std::string GameManager::DidLoadLayout() {
  auto& localization = text::Localization::Shared();
  // The first code without a locale is returned as the error text; an empty string means the
  // layout is accepted.
  for (const std::string* code : {&localeEN, &localeFR, &localeAR})
    if (!localization.FindLocale(*code)) return "no locale file gives the locale \"" + *code + "\"";
  return {};
}

void GameManager::OnEnable() {
  instance = this;
  RestoreLanguage();
}

void GameManager::OnDestroy() {
  // If another hub was enabled in the meantime, the pointer is already that one's and must survive
  // this hub's end.
  if (instance == this) instance = nullptr;
}

void GameManager::RestoreLanguage() {
  LocalStore* store = LocalStore::Current();
  if (!store) return;
  std::string stored = store->GetString(keys::kAppLanguage);
  auto& localization = text::Localization::Shared();
  for (const std::string* code : {&localeEN, &localeFR, &localeAR}) {
    const text::Locale* locale = localization.FindLocale(*code);
    // The store holds a display name, so the comparison is with the locale's name, while selecting
    // below needs its code.
    if (!locale || locale->name != stored) continue;
    localization.SelectLocale(locale->code);
    store->SetString(keys::kAppLanguage, locale->name);
    return;
  }
}

void GameManager::GoMain() {
  Show(MainPage, true);
  Show(GameRoomPage, false);
  Show(continueGameRoomPage, false);
}

void GameManager::GoGameRoom() {
  Show(MainPage, false);
  Show(GameRoomPage, true);
}

void GameManager::GoContinueGameRoom() {
  Show(continueGameRoomPage, true);
  Show(MainPage, false);
}

void GameManager::GoClosedRoom() {
  Show(continueGameRoomPage, false);
  Show(MainPage, false);
  Show(ClosedGameRoomPage, true);
}

}  // namespace kivo
