#pragma once
// The app store's update offer: asks the store whether a newer version is out, says so on the
// status label, and starts the store's immediate update only when there is one. The desktop
// build is installed from no store: the engine's store service always answers that there is
// no update, so nothing starts there.
//
// Layout: {"type": "InAppUpdate", "inAppStatus": "@...#Label"}
#include <string_view>

#include "engine/runtime/component.h"

namespace kivo {

namespace ui {
class Label;
}

class InAppUpdate : public Component {
  KIVO_COMPONENT(InAppUpdate)
 public:
  static constexpr std::string_view kAvailable = "UpdateAvailable";
  static constexpr std::string_view kNotAvailable = "No Update Available";

  Ref<ui::Label> inAppStatus;

  template <class V>
  void Fields(V& v) {
    v.Field("inAppStatus", inAppStatus);
  }
  void Start() override;

 private:
  Task<> CheckForUpdate();
};

}  // namespace kivo
