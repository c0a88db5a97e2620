#pragma once
// The connection manager: one for the whole run, made with the first screen that has one.
// It holds the template of the loading overlay that Api shows during some requests.
#include "engine/runtime/component.h"
#include "engine/runtime/layout.h"
#include "engine/runtime/world.h"

namespace kivo {

class InternetConnectionManager : public Component,
                                  public SingleInstance<InternetConnectionManager> {
  KIVO_COMPONENT(InternetConnectionManager)
 public:
  // The loading overlay's template ("@prefab:LoadingPanel").
  PrefabRef loadingPanel;
  // A no-connection panel is shown in the current screen.
  static inline bool spawned = false;

  template <class V>
  void Fields(V& v) {
    v.Field("loadingPanel", loadingPanel);
  }
  std::string DidLoadLayout() override;
  void Awake() override;
};

}  // namespace kivo
