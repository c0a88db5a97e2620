#pragma once
// The end of a run: the results are stored for the lobby's results screen, the best score is
// queued for the session's room, and the lobby the run came from is loaded. A run ends once.
#include <string>

#include "engine/runtime/component.h"
#include "engine/runtime/object.h"

namespace kivo::zumbo {

class ScoreManagerZumbo;

class WinManagerZumbo : public Component {
  KIVO_COMPONENT(WinManagerZumbo)
 public:
  static constexpr double kReportWaitSeconds = 3;
  // Consumed by the next lobby that opens: it shows the results.
  static inline bool showEndSession = false;

  Ref<ScoreManagerZumbo> myScoreManager;
  std::string saveProgressUrl;
  std::string endSessionSceneName;
  Ref<Object> LoadingScreen;

  template <class V>
  void Fields(V& v) {
    v.Field("myScoreManager", myScoreManager);
    v.Field("saveProgressUrl", saveProgressUrl);
    v.Field("LoadingScreen", LoadingScreen);
    v.Op("Won", &WinManagerZumbo::Won);
  }

  std::string DidLoadLayout() override;
  void Start() override;
  void Won();
  bool ended() const { return ended_; }

 private:
  Task<> EndRun();
  bool ended_ = false;
};

}  // namespace kivo::zumbo
