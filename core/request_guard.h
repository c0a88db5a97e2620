#pragma once
// One request per tap. A control that sends a request takes its channel before sending and
// keeps the hold until the answer has been handled; a second press while the hold is alive
// is ignored. The hold is an owned value: it lives in the task or the callback that waits
// for the answer, so every outcome releases it, a closed screen (its tasks destroyed)
// included. The guard never touches a control's interactable state: disabling that a screen
// does on its own stays as it is.
//
// Every sign-in of any kind (e-mail, Google, the one after an accepted code) shares one
// channel, so two sign-ins never race for the stored token.
//
// Main loop only.
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace kivo {

class RequestGuard {
 public:
  static constexpr std::string_view kSignIn = "sign-in";
  static constexpr std::string_view kSignUp = "sign-up";
  static constexpr std::string_view kSignUpStep = "sign-up-step";
  static constexpr std::string_view kVerification = "verification";
  static constexpr std::string_view kResendCode = "resend-code";

  // Released when the last copy goes; copies share one hold so a callback can carry it.
  class Hold {
   public:
    const std::string& channel() const;

   private:
    friend class RequestGuard;
    struct State;
    explicit Hold(std::shared_ptr<State> state) : state_(std::move(state)) {}
    std::shared_ptr<State> state_;
  };

  // The hold of CHANNEL, or nothing when a request of that channel is already waiting.
  static std::optional<Hold> TryTake(std::string_view channel);
  static bool Busy(std::string_view channel);
};

}  // namespace kivo
