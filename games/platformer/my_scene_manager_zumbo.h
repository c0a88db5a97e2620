#pragma once
// The lobby's ways into a run: the first time through the comic strip, later straight to the
// run; the tutorial on request. The lobby remembers itself as the scene a run returns to.
#include <string>

#include "engine/runtime/component.h"

namespace kivo::zumbo {

inline constexpr const char* kRunScene = "zumbo1";
inline constexpr const char* kLobbyScene = "zumbo";
inline constexpr const char* kEndlessLobbyScene = "EndlessZumbo";
inline constexpr const char* kComicScene = "ComicSceneZumbo";
inline constexpr const char* kTutorialScene = "TutorialZumbo 1";

class MySceneManagerZumbo : public Component {
  KIVO_COMPONENT(MySceneManagerZumbo)
 public:
  template <class V>
  void Fields(V& v) {
    v.Op("PlayZumbo", &MySceneManagerZumbo::PlayZumbo);
    v.Op("PlayZumboEndless", &MySceneManagerZumbo::PlayZumboEndless);
    v.Op("PlayTutorialZumbo", &MySceneManagerZumbo::PlayTutorialZumbo);
    v.Op("BackToPlatform", &MySceneManagerZumbo::BackToPlatform);
  }
  void Start() override;
  void PlayZumbo();
  void PlayZumboEndless();
  void PlayTutorialZumbo(std::string scenetoGoTo);
  void BackToPlatform();

 private:
  void Play(const char* backTo);
};

}  // namespace kivo::zumbo
