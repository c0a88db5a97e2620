#pragma once
// The quiz's feedback animations, on a marker or an answer button. Each time the object is
// shown it plays the animations its flags choose (several may run at once):
//   ChangeQuestion  turns to 200 degrees over 1.5 s, then hides and turns back
//   DoubleScore     shrinks to 1/15 while moving to ScoreMoveToPosition, over 0.2 s
//   FreezeTime      fades to full opacity over 6 s, then out over 6 s, then hides
//   BoostTime       moves to BoostTimePosition shrinking to 1/3 over 0.5 s, stays 9.5 s, hides
//   SecondChance    moves to SecondChanceMoveToPosition over 1 s
//   FiftyFifty      allows the answer fly-out (FlyOut)
// Hidden, it returns to where and how it was laid out, so the next showing starts the same.
//
// Layout: {"type": "RotateAnimation", "DoubleScore": true, "ScoreMoveToPosition": "@.../Score"}
#include <functional>

#include "engine/runtime/component.h"
#include "engine/runtime/math.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "games/quiz/question_flow.h"

namespace kivo {

class RotateAnimation : public Component {
  KIVO_COMPONENT(RotateAnimation)
 public:
  bool ChangeQuestion = false;
  bool DoubleScore = false;
  bool FiftyFifty = false;
  bool FreezeTime = false;
  bool BoostTime = false;
  bool SecondChance = false;
  Ref<Object> ScoreMoveToPosition;
  Ref<Object> SecondChanceMoveToPosition;
  Ref<Object> BoostTimePosition;

  template <class V>
  void Fields(V& v) {
    v.Field("ChangeQuestion", ChangeQuestion);
    v.Field("DoubleScore", DoubleScore);
    v.Field("FiftyFifty", FiftyFifty);
    v.Field("FreezeTime", FreezeTime);
    v.Field("BoostTime", BoostTime);
    v.Field("SecondChance", SecondChance);
    v.Field("ScoreMoveToPosition", ScoreMoveToPosition);
    v.Field("SecondChanceMoveToPosition", SecondChanceMoveToPosition);
    v.Field("BoostTimePosition", BoostTimePosition);
  }
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;

  // An eliminated answer flies out over 2 s in the direction it sits (Left, Right, Up, Down),
  // then DONE runs (the caller hides it) and it returns to its place. Nothing without the
  // FiftyFifty flag, or for a Disabled direction: DONE then runs at once.
  void FlyOut(States direction, std::function<void()> done);
  bool flying() const { return flying_; }
  // A wrong answer's shake of the anchored position: 0.8 s, strength 20, vibrato 20.
  void DoShake();

 private:
  struct Pose {
    Vec2 anchored;
    Vec2 scale{1, 1};
    float rotation = 0;
    Color color{1, 1, 1, 1};
  };
  void Restore();
  // The anchored position at which this object would sit on TARGET.
  Vec2 AnchoredAt(const Object& target) const;

  ui::RectTransform* rect_ = nullptr;
  ui::Image* image_ = nullptr;
  Pose laidOut_;
  bool flying_ = false;
};

}  // namespace kivo
