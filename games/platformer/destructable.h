#pragma once
// A crumbling platform: the hero's touch starts its "Destroy" animation; two seconds later it
// vanishes (sprite and colliders off) and ten seconds after that it is back. One crumble at a
// time: touches while it crumbles or is gone change nothing.
#include <vector>

#include "engine/runtime/component.h"
#include "engine/runtime/object.h"

namespace kivo {
class BoxCollider2D;
namespace anim {
class Animator;
}
}  // namespace kivo

namespace kivo::zumbo {

class Destructable : public Component {
  KIVO_COMPONENT(Destructable)
 public:
  static constexpr double kCrumbleSeconds = 2;
  static constexpr double kBackSeconds = 10;

  Ref<Object> child;
  Ref<anim::Animator> animator;
  std::vector<Ref<BoxCollider2D>> colliders;

  template <class V>
  void Fields(V& v) {
    v.Field("child", child);
    v.Field("animator", animator);
  }
  void Start() override;
  void OnCollisionEnter2D(const Contact2D& c) override;
  bool crumbling() const { return crumbling_; }

 private:
  Task<> Crumble();
  void Show(bool shown);
  bool crumbling_ = false;
};

}  // namespace kivo::zumbo
