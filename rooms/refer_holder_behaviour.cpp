/*
 * Shows one referred player and decides whether a reminder can be sent. SetData stores the row and
 * asks for the backend's date; the control appears only once that answer is in. Remind then sends
 * at most one reminder per row object, through the sent_ flag that the date answer also reads.
 */
#include "rooms/refer_holder_behaviour.h"

#include <cmath>

#include "core/api.h"
#include "core/endpoints.h"
#include "core/request_guard.h"
#include "core/shaped_text.h"
#include "engine/runtime/log.h"
#include "engine/runtime/registry.h"
#include "engine/ui/button.h"
#include "engine/ui/label.h"
#include "rooms/timer_product.h"

namespace kivo {

KIVO_REGISTER_COMPONENT(ReferHolderBehaviour)

void ReferHolderBehaviour::Awake() {
  if (remindButton) remindButton->onClick.AddListener([this] { Remind(); });
  // Hidden from the start, because nothing is known until the date arrives.
  ShowRemind(false);
}

void ReferHolderBehaviour::ShowRemind(bool on) {
  if (remindButton) remindButton->object().SetActive(on);
}

void ReferHolderBehaviour::SetData(std::string _userId, std::string _nickname, int _state,
                                   double _referInitTime) {
  userId = std::move(_userId);
  state = _state;
  if (nicknameText) SetShapedText(nicknameText.Get(), _nickname);
  // Any state other than 1 or 2 leaves both marks as they were.
  if (state == 2) {
    if (firstGameOff) firstGameOff->SetActive(false);
    if (firstGameOn) firstGameOn->SetActive(true);
    ShowRemind(false);
  } else if (state == 1) {
    if (firstGameOff) firstGameOff->SetActive(true);
    if (firstGameOn) firstGameOn->SetActive(false);
  }
  // Must be stored before the request, whose answer subtracts from it.
  referInitTime = _referInitTime;
  GetSystemDate();
}

void ReferHolderBehaviour::GetSystemDate() {
  StartTask(Api::GetDataWithoutToken(Address(endpoints::kSystemDate), [this](ApiText answer) {
    if (!answer) return;
    std::string text = *answer;
    // The date may come as a quoted JSON string. The size test keeps a lone quote, which is both
    // front and back, from being cut.
    if (text.size() >= 2 && text.front() == '"' && text.back() == '"')
      text = text.substr(1, text.size() - 2);
    double now = TimerProduct::ParseDate(text).value_or(-62135596800.0);
    // A row date 0.4 seconds ahead rounds to 0 and so counts as passed; 2.5 becomes 2.
    totalSeconds = std::llrint(referInitTime - now);  // halves to even
    timer = static_cast<float>(totalSeconds);
    // A player who has played a first game needs no reminder.
    ShowRemind(timer > 0 && state != 2 && !sent_);
  }));
}

void ReferHolderBehaviour::Remind() {
  // The key holds the player's id, so another row for the same player is held back too. The
  // callback carries a copy of the hold, which lives as long as the callback does.
  auto hold = RequestGuard::TryTake("referral-reminder-" + userId);
  if (!hold || sent_) return;
  sent_ = true;
  StartTask(Api::PostWithBearerToken(Address(endpoints::kReminder), userId,
                                     [this, hold = *hold](ApiText) { ShowRemind(false); }));
}

}  // namespace kivo
