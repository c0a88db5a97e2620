#pragma once
// The main screen's manager, one for the whole run: opens its pages, shows the play-to-earn
// page, error messages and the guest panel, and keeps the balance counters (every object
// tagged "CoinsText" or "TicketsText", each showing itself) and the nickname label up to date.
//
// Layout (on a root object of its own, since the manager outlives its screen):
//   {"type": "MainUiManager", "coinsText": "@...#Label", "ticketsText": "@...#Label",
//    "errorText": "@...#Label", "errorTextTime": 3, "guestPanel": "@prefab:MainGuestPanel",
//    "pages": ["@Canvas/Pages/MainPage", ...], "nickName": "@...#Label"}
// and page buttons bound to "OpenPage" with the page as argument.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/counter.h"
#include "engine/runtime/component.h"
#include "engine/runtime/layout.h"
#include "engine/runtime/world.h"

namespace kivo {

namespace ui {
class Label;
}

class MainUiManager : public Component, public SingleInstance<MainUiManager> {
  KIVO_COMPONENT(MainUiManager)
 public:
  static constexpr std::string_view kCoinsTag = Counters::kCoinsTag;
  static constexpr std::string_view kTicketsTag = Counters::kTicketsTag;
  static constexpr std::string_view kPlayToEarnPageName = "Play to earn page";
  static constexpr std::string_view kMainPageName = "MainPage";
  static constexpr double kPlayToEarnDelaySeconds = 0.01;

  Ref<ui::Label> coinsText;
  Ref<ui::Label> ticketsText;
  Ref<ui::Label> errorText;
  float errorTextTime = 3;
  PrefabRef guestPanel;
  std::vector<Ref<Object>> pages;
  Ref<ui::Label> nickName;
  // Found by name when needed.
  Ref<Object> playToEarnPanel;
  Ref<Object> mainPanel;

  template <class V>
  void Fields(V& v) {
    v.Field("coinsText", coinsText);
    v.Field("ticketsText", ticketsText);
    v.Field("errorText", errorText);
    v.Field("errorTextTime", errorTextTime);
    v.Field("guestPanel", guestPanel);
    v.Field("pages", pages);
    v.Field("nickName", nickName);
    v.Op("OpenPage", &MainUiManager::OpenPage);
    v.Op("ShowPlayToEarn", &MainUiManager::ShowPlayToEarn);
    v.Op("SetErrorMessage", &MainUiManager::SetErrorMessage);
    v.Op("UpdateCoins", &MainUiManager::UpdateCoins);
    v.Op("UpdateTickets", &MainUiManager::UpdateTickets);
    v.Op("UpdateMoney", &MainUiManager::UpdateMoney);
    v.Op("ShowGuestPanel", &MainUiManager::ShowGuestPanel);
  }
  std::string DidLoadLayout() override;
  void Awake() override;
  void Start() override;
  void OnDestroy() override;

  // Hides every page but page, then shows page.
  void OpenPage(Object* page);
  // Opens the main screen, then shows its play-to-earn page instead of the main page.
  void ShowPlayToEarn();
  // Shows msg on the error label for errorTextTime seconds.
  void SetErrorMessage(std::string msg);
  void UpdateCoins(int amount);
  void UpdateTickets(int amount);
  void UpdateMoney(int amount);
  // A new copy of the guest panel over the screen; null when it cannot be made.
  Object* ShowGuestPanel();

  // The screen this manager was laid out for has closed: none of its references lives.
  bool ScreenGone() const;

 private:
  Task<> ErrorMessage(std::string msg);
  Task<> PlayToEarnLater();
  int sceneListener_ = 0;
  // Asked for by ShowPlayToEarn and done by whichever manager serves the reopened screen.
  static inline bool playToEarnPending_ = false;
};

}  // namespace kivo
