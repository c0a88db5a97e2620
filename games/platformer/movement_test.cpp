/*
 * Turns taps, two overlap probes and contacts into the hero's velocity, facing and death. Update
 * reads the probes and the tap, then sets jump velocities and direction; FixedUpdate turns
 * direction into running speed, except while isWallJumping leaves the launch alone. Deaths arrive
 * through the trigger and collision callbacks and meet in SetDeathDelay, where dying_ lets one
 * sequence through; in the tutorial they move the hero or hide the obstacle instead. Start has to
 * find a Rigidbody2D, since both updates return at once without it.
 */
#include "games/platformer/movement_test.h"

#include <cmath>

#include "engine/anim/animator.h"
#include "engine/physics/collider2d.h"
#include "engine/physics/contact2d.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody2d.h"
#include "engine/runtime/log.h"
#include "engine/runtime/registry.h"
#include "engine/runtime/world.h"
#include "games/platformer/follow_player_camera.h"
#include "games/platformer/tutorial_manager_zumbo.h"
#include "games/platformer/win_manager_zumbo.h"
#include "games/platformer/zumbo_sound_manager.h"

namespace kivo::zumbo {

KIVO_REGISTER_COMPONENT(MovementTest)

namespace {
constexpr float kGroundRadius = 0.5f;
constexpr float kWallRadius = 0.2f;
// Just after take-off the ground probe may still overlap; the rise limit keeps those frames from
// counting as grounded and resetting jumpCount.
constexpr float kGroundedMaxRise = 0.5f;
float Sign(float x) {
  return x < 0 ? -1.0f : 1.0f;
}
}  // namespace

std::string MovementTest::DidLoadLayout() {
  if (!groundCheck || !wallCheck) return "MovementTest needs its groundCheck and wallCheck probes";
  if (direction != 1 && direction != -1) return "MovementTest.direction must be 1 or -1";
  if (speed < 0 || jumpForce < 0) return "MovementTest.speed and jumpForce must not be negative";
  return {};
}

void MovementTest::Start() {
  rb.Reset(object().GetComponent<Rigidbody2D>());
  anim.Reset(object().GetComponentInChildren<anim::Animator>(true));
  playerCollider.Reset(object().GetComponent<CapsuleCollider2D>());
  if (!rb) log::Error("MovementTest: the hero has no Rigidbody2D");
}

// The answer is worked out once a frame and kept in tapped_, so the jump test, the wall test and
// WallJump all see the same tap.
bool MovementTest::IsTapped() {
  const int64_t frame = world().time().frameCount;
  if (tapFrame_ == frame) return tapped_;
  tapFrame_ = frame;
  tapped_ = false;
  if (!canInteract) return false;
  // A touch that begins over a control (pause, a panel's button) belongs to that control.
  for (const Touch& t : world().input().touches())
    if (t.phase == TouchPhase::Began && !world().input().IsPointerOverUi(t.position)) {
      tapped_ = true;
      break;
    }
  return tapped_;
}

bool MovementTest::IsGrounded() const {
  if (!groundCheck || !rb) return false;
  auto& physics = PhysicsWorld::Of(world());
  return physics.OverlapCircle(groundCheck->Position(), kGroundRadius, groundLayer) != nullptr &&
         rb->velocity().y <= kGroundedMaxRise;
}

bool MovementTest::IsWalled() const {
  if (!wallCheck) return false;
  return PhysicsWorld::Of(world()).OverlapCircle(wallCheck->Position(), kWallRadius, wallLayer) !=
         nullptr;
}

void MovementTest::Update() {
  if (!rb) return;
  if (anim) anim->SetBool("WallSlide", isWallSliding);
  // Touching ground or wall restores both jumps. From the ground, the first tap makes jumpCount 1,
  // the second in the air makes it 2 and plays the double jump, and a third is refused. Leaving a
  // ledge without a tap keeps both for the air.
  if (IsGrounded() || IsWalled()) {
    doubleJump = true;
    jumpCount = 0;
  }
  if (IsTapped()) {
    if ((IsGrounded() || doubleJump) && jumpCount <= 1) {
      Vec2 v = rb->velocity();
      rb->SetVelocity({v.x * world().time().deltaTime, jumpForce});
      if (anim) anim->SetTrigger("Jump");
      ++jumpCount;
      if (jumpCount == 2) {
        PlayState("DoubleJumpAnim");
        hasPerformedDoubleJump = true;
      }
    }
  }
  if (!isWallJumping) Flip();
  if (IsGrounded() && IsWalled()) direction = -direction;
  // Must come before WallJump, which reads the isWallSliding set here.
  WallSlide();
  // The launch replaces the velocity the same tap may have set in the jump above. Negating
  // direction afterwards makes the run continue away from the wall once the launch ends.
  if (IsWalled() && IsTapped()) {
    WallJump();
    direction = -direction;
  }
}

void MovementTest::FixedUpdate() {
  if (!rb) return;
  if (isWallJumping) {
    // The wall jump ends after wallJumpingDuration of steps. Counted here, with half a step
    // of slack, rather than by a timer: a float sum of 0.02 s steps falls short of 0.2 and a
    // timer would hold the launch one step longer.
    if (stopWallJumpPending_) {
      wallJumpElapsed_ += world().time().deltaTime;
      // With a duration of 0.2 s and 0.02 s steps the limit is 0.19: nine steps give 0.18, the
      // tenth ends the launch.
      if (wallJumpElapsed_ >= wallJumpingDuration - world().time().fixedDeltaTime / 2) {
        stopWallJumpPending_ = false;
        StopWallJumping();
      }
    }
    // Leaves the launch speed alone; the run is imposed again from the step after the one that
    // ends it.
    return;
  }
  rb->SetVelocity({speed * direction, rb->velocity().y});
}

void MovementTest::Flip() {
  if ((isFacingRight && direction < 0) || (!isFacingRight && direction > 0)) {
    // isFacingRight and the sign of the x scale change together, here and in WallJump; changing
    // one alone would leave the hero facing the wrong way.
    isFacingRight = !isFacingRight;
    Vec2 s = object().localScale();
    object().SetLocalScale({-s.x, s.y});
  }
}

void MovementTest::WallSlide() {
  auto* sm = ZumboSoundManager::Get();
  if (IsWalled() && !IsGrounded()) {
    if (sm) sm->PlaySlideSFX();
    isWallSliding = true;
    Vec2 v = rb->velocity();
    // The limit is -3 at the default wallSlidingSpeed of 2: a fall of -10 becomes -3, while -1 or
    // a rise passes unchanged.
    rb->SetVelocity({v.x, std::max(v.y, -1.0f - wallSlidingSpeed)});
  } else {
    if (sm) sm->StopSlideSFX();
    isWallSliding = false;
  }
}

void MovementTest::WallJump() {
  if (isWallSliding) {
    isWallJumping = false;
    // Points away from the facing side: with an x scale of 1 this is -1, so the default power
    // launches at (-8, 16).
    wallJumpingDirection = -Sign(object().localScale().x);
    wallJumpingCounter = wallJumpingTime;
    stopWallJumpPending_ = false;
  } else {
    wallJumpingCounter -= world().time().deltaTime;
  }
  if (IsTapped() && wallJumpingCounter > 0) {
    isWallJumping = true;
    rb->SetVelocity({wallJumpingDirection * wallJumpingPower.x, wallJumpingPower.y});
    // Zeroed so that another launch needs a fresh slide to refill it.
    wallJumpingCounter = 0;
    if (Sign(object().localScale().x) != wallJumpingDirection) {
      isFacingRight = !isFacingRight;
      Vec2 s = object().localScale();
      object().SetLocalScale({-s.x, s.y});
    }
    stopWallJumpPending_ = true;
    wallJumpElapsed_ = 0;
  }
}

void MovementTest::PlayState(const std::string& state) {
  if (anim) anim->Play(state);
}

// Callers start the death state first, as this reads whichever state is current; without an
// animator the delay is 0.
float MovementTest::CurrentStateLength() const {
  return anim ? anim->GetCurrentState().length : 0;
}

void MovementTest::Lose() {
  if (auto* sm = ZumboSoundManager::Get()) {
    sm->StopSlideSFX();
    sm->PlaySFX("lose sfx");
  }
}

void MovementTest::OnTriggerEnter2D(const Contact2D& c) {
  const std::string& tag = c.object->tag();
  if (tag == "Dead") {
    // In the tutorial a death just moves the hero, so dying_ stays false and it can happen again.
    if (TutorialManagerZumbo::isTutorial) {
      if (myTutorialManagerZumbo) myTutorialManagerZumbo->GameOver();
      StartTask(TeleportLater(1));
    } else if (!dying_) {
      PlayState("DeathAnim");
      canInteract = false;
      log::Info("dead cuz of another obj = dead");
      Lose();
      SetDeathDelay(CurrentStateLength());
    }
  }
  if (tag == "Enemy") {
    if (TutorialManagerZumbo::isTutorial) {
      if (myTutorialManagerZumbo) {
        myTutorialManagerZumbo->DisplayObstacleTuto();
        c.object->SetActive(false);
        if (myTutorialManagerZumbo->obstaclesTaskGo)
          object().SetPosition(myTutorialManagerZumbo->obstaclesTaskGo->Position());
      }
      if (myCamera) myCamera->RespawnCamera();
    } else if (!dying_) {
      canInteract = false;
      PlayState("ScreenSmash");
      log::Info("dead cuz collided with enemyTag");
      Lose();
      SetDeathDelay(CurrentStateLength());
    }
  }
}

void MovementTest::OnCollisionEnter2D(const Contact2D& c) {
  if (c.object->name().find("9fass") != std::string::npos)
    if (auto* sm = ZumboSoundManager::Get()) sm->PlaySFX("cage");
}

void MovementTest::OnCollisionExit2D(const Contact2D& c) {
  if (c.object->tag() != "Enemy") return;
  if (TutorialManagerZumbo::isTutorial) {
    c.object->SetActive(false);
    if (myTutorialManagerZumbo) myTutorialManagerZumbo->DisplayObstacleTuto();
    return;
  }
  // Disabling the hero's own collider at a death delivers its exits: that is no new death.
  if (dying_) return;
  // FixedUpdate goes on imposing speed * direction, so zeroing the velocity alone would not last.
  speed = 0;
  log::Info("died");
  PlayState("ScreenSmash");
  SetDeathDelay(CurrentStateLength());
  if (rb) {
    rb->SetVelocity({0, 0});
    rb->constraints = RigidbodyConstraints2D::FreezeAll;
  }
  if (auto* sm = ZumboSoundManager::Get()) sm->PlaySFXPlayer("lose sfx");
}

void MovementTest::TeleportPlayerAfterDeathTutorial() {
  if (myTutorialManagerZumbo && myTutorialManagerZumbo->LastTaskGo)
    object().SetPosition(myTutorialManagerZumbo->LastTaskGo->Position());
}

Task<> MovementTest::TeleportLater(float seconds) {
  co_await WaitSeconds{seconds};
  TeleportPlayerAfterDeathTutorial();
}

void MovementTest::SetDeathDelay(float wait) {
  if (dying_) return;
  // Set before the task starts, because DeathSequence disables the collider and the resulting
  // OnCollisionExit2D has to find it true.
  dying_ = true;
  StartTask(DeathSequence(wait));
}

Task<> MovementTest::DeathSequence(float wait) {
  if (playerCollider) playerCollider->SetEnabled(false);
  co_await WaitSeconds{wait};
  if (myWinManager) myWinManager->Won();
  if (playerCollider) playerCollider->SetEnabled(false);
}

}  // namespace kivo::zumbo
