#pragma once
// The hero's controller: it runs on its own, turns at walls on the ground, and a tap makes it
// jump, jump again in the air, or jump off a wall it slides down. The jump and the slide's
// fall limit act in the frame update; the running speed is imposed in every physics step.
//
// Probes and masks come from the scene: the ground probe with the layers that count as ground,
// the wall probe with the layers that count as wall.
#include <string>

#include "engine/runtime/component.h"
#include "engine/runtime/layers.h"
#include "engine/runtime/math.h"
#include "engine/runtime/object.h"

namespace kivo {
class Rigidbody2D;
class CapsuleCollider2D;
namespace anim {
class Animator;
}
}  // namespace kivo

namespace kivo::zumbo {

class TutorialManagerZumbo;
class WinManagerZumbo;
class FollowPlayerCamera;

class MovementTest : public Component {
  KIVO_COMPONENT(MovementTest)
 public:
  float speed = 5;
  float jumpForce = 5;
  float direction = 1;
  bool isFacingRight = true;
  bool hasPerformedDoubleJump = false;
  Ref<TutorialManagerZumbo> myTutorialManagerZumbo;
  Ref<WinManagerZumbo> myWinManager;
  Ref<FollowPlayerCamera> myCamera;
  Ref<Object> groundCheck;
  LayerMask groundLayer = LayerMask::None();
  Ref<Object> wallCheck;
  LayerMask wallLayer = LayerMask::None();
  bool isWallSliding = false;
  // The fixed values of the slide and the wall jump.
  float wallSlidingSpeed = 2;
  bool canInteract = true;
  bool doubleJump = false;
  bool isWallJumping = false;
  float wallJumpingDirection = 0;
  float wallJumpingTime = 0.2f;
  float wallJumpingCounter = 0;
  float wallJumpingDuration = 0.2f;
  Vec2 wallJumpingPower{8, 16};
  Ref<Rigidbody2D> rb;
  Ref<anim::Animator> anim;
  Ref<CapsuleCollider2D> playerCollider;
  int jumpCount = 0;

  template <class V>
  void Fields(V& v) {
    v.Field("speed", speed);
    v.Field("jumpForce", jumpForce);
    v.Field("direction", direction);
    v.Field("myTutorialManagerZumbo", myTutorialManagerZumbo);
    v.Field("myWinManager", myWinManager);
    v.Field("myCamera", myCamera);
    v.Field("groundCheck", groundCheck);
    v.Field("groundLayer", groundLayer);
    v.Field("wallCheck", wallCheck);
    v.Field("wallLayer", wallLayer);
  }

  std::string DidLoadLayout() override;
  void Start() override;
  void Update() override;
  void FixedUpdate() override;
  void OnTriggerEnter2D(const Contact2D& c) override;
  void OnCollisionEnter2D(const Contact2D& c) override;
  void OnCollisionExit2D(const Contact2D& c) override;

  bool IsTapped();
  bool IsGrounded() const;
  bool IsWalled() const;
  void Flip();
  void WallSlide();
  void WallJump();
  void StopWallJumping() { isWallJumping = false; }
  void SetDirection(float newDirection) { direction *= newDirection; }
  void TeleportPlayerAfterDeathTutorial();
  // The death sequence: the collider goes at once, the run ends after wait seconds. A run
  // dies once: a second death while the first runs is ignored.
  void SetDeathDelay(float wait);
  bool dying() const { return dying_; }

 private:
  Task<> DeathSequence(float wait);
  Task<> TeleportLater(float seconds);
  float CurrentStateLength() const;
  void PlayState(const std::string& state);
  void Lose();
  int64_t tapFrame_ = -1;
  bool tapped_ = false;
  bool dying_ = false;
  // A StopWallJumping waiting for the wall jump's duration to pass in physics steps.
  bool stopWallJumpPending_ = false;
  float wallJumpElapsed_ = 0;
};

}  // namespace kivo::zumbo
