#pragma once
// The avatar picker: one button per avatar of the backend's list, each showing its picture
// (downloaded, not kept in the cache) and marking itself when chosen. A choice is sent to the
// backend and stored under "photo" only once the backend took it; on the profile the screen
// is then drawn again so that every avatar picture shows the new one.
//
// Layout: {"type": "IconSpawner", "avatarIcon": "@prefab:AvatarIcon", "content": "@...",
// "iconsUrl": "/app/avatar", "setPhotoUrl": "/app/client/photo/"}. The template is a Button
// whose first child's first child is the selection marker; the picture is the Image of the
// first child.
#include <string>
#include <vector>

#include "engine/runtime/component.h"
#include "engine/runtime/layout.h"
#include "engine/runtime/object.h"

namespace kivo {

namespace ui {
class Button;
}

struct userIcon {
  std::string id;
  std::string avatarLink;
  template <class V>
  void Fields(V& v) {
    v.Field("id", id);
    v.Field("avatarLink", avatarLink);
  }
};

struct UserIconWrapper {
  std::vector<userIcon> userIcons;
  template <class V>
  void Fields(V& v) {
    v.Field("userIcons", userIcons);
  }
};

class IconSpawner : public Component {
  KIVO_COMPONENT(IconSpawner)
 public:
  static constexpr float kSpacing = 10;

  PrefabRef avatarIcon;
  Ref<Object> content;
  std::string iconsUrl;
  std::string setPhotoUrl;
  bool isSignUp = false;
  Ref<ui::Button> continueButton;
  // The list as last read.
  std::vector<userIcon> userIcons;

  template <class V>
  void Fields(V& v) {
    v.Field("avatarIcon", avatarIcon);
    v.Field("content", content);
    v.Field("iconsUrl", iconsUrl);
    v.Field("setPhotoUrl", setPhotoUrl);
    v.Field("isSignUp", isSignUp);
    v.Field("continueButton", continueButton);
    v.Op("ChooseIcon", &IconSpawner::ChooseIcon);
  }
  std::string DidLoadLayout() override;
  void Start() override;

  void HandleIcons(const std::string& answer);
  void ChooseIcon(std::string avatarLink);
  // Shows the marker of the button at INDEX only.
  void MarkSelected(int index);
  const std::vector<Ref<Object>>& buttons() const { return buttons_; }
  bool IsChoosing() const { return choosing_; }

 private:
  Task<> SendChoice(std::string avatarLink);
  std::vector<Ref<Object>> buttons_;
  bool choosing_ = false;
};

}  // namespace kivo
