/*
 * Runs the referral page: it shows the stored code, loads the rewards and the referred players,
 * and lets the code be copied or shared. Each enabling reads the store again, clears the spawned
 * rows and starts two independent requests. Their answers go into myParrainageData, from which the
 * spawn manager is then told to build its rows, so the data must be stored before each spawn call.
 */
#include "rooms/referall_manager.h"

#include "core/api.h"
#include "core/endpoints.h"
#include "core/main_ui_manager.h"
#include "core/shaped_text.h"
#include "core/store_keys.h"
#include "engine/json/record.h"
#include "engine/platform/clipboard.h"
#include "engine/platform/platform.h"
#include "engine/platform/share_sheet.h"
#include "engine/runtime/log.h"
#include "engine/runtime/registry.h"
#include "engine/store/local_store.h"
#include "engine/ui/label.h"
#include "rooms/spawn_manager_parrainage.h"

namespace kivo {

KIVO_REGISTER_COMPONENT(ReferallManager)

namespace {

std::string StoredText(std::string_view key) {
  LocalStore* store = LocalStore::Current();
  // Without a store the text is empty, which OnEnable treats as a guest.
  return store ? store->GetString(key) : std::string();
}

}  // namespace

void ReferallManager::Awake() {
  instance = this;
}

void ReferallManager::OnDestroy() {
  // Only the current holder clears the pointer, so destroying an old page cannot unset a newer
  // one.
  if (instance == this) instance = nullptr;
}

void ReferallManager::OnEnable() {
  instance = this;
  refCode_ = StoredText(keys::kReferCode);
  nickname_ = StoredText(keys::kNickname);
  if (myReferallCode) myReferallCode->SetText(refCode_);
  if (StoredText(keys::kClientId).empty()) {
    // A guest has no code and no referred players; the panel comes a frame later, since the
    // page may be switching on while its canvas is walked.
    StartTask([]() -> Task<> {
      // The lambda captures nothing on purpose: its closure is gone after this statement, while
      // the coroutine resumes a frame later.
      co_await NextFrame{};
      if (MainUiManager::instance) MainUiManager::instance->ShowGuestPanel();
    }());
    return;
  }
  // Clearing comes before the requests, so when one fails its part of the page stays empty instead
  // of showing old rows.
  if (mySpawnManagerParrainage) mySpawnManagerParrainage->Clear();
  StartTask(Api::GetData(Address(endpoints::kReferralReward), [this](ApiText answer) {
    if (!answer) {
      log::Error("failed");
      return;
    }
    log::Info(*answer);
    auto list = ListFromJson<ParrainageReward>(*answer);
    // An answer that cannot be parsed keeps the earlier rewards, and the spawn below still runs
    // with them.
    if (list) {
      myParrainageData.rewards = std::move(*list);
      log::Info("Rewards parsed successfully.");
    }
    if (mySpawnManagerParrainage) mySpawnManagerParrainage->SpawnRewards();
  }));
  StartTask(Api::GetData(Address(endpoints::kReferralList), [this](ApiText answer) {
    if (!answer) {
      log::Error("failed");
      return;
    }
    log::Info(*answer);
    auto list = ListFromJson<ReferList>(*answer);
    if (list) {
      myParrainageData.myReferList = std::move(*list);
      log::Info("ReferList parsed successfully.");
    }
    // The two answers may come in either order, so each one spawns only its own part.
    if (mySpawnManagerParrainage) mySpawnManagerParrainage->SpawnReferList();
  }));
}

void ReferallManager::Flash(Ref<Object> go) {
  // A message already showing is left alone: a second tap neither restarts nor extends its time.
  if (!go || go->activeSelf()) return;
  go->SetActive(true);
  // The object is passed as a parameter, which the coroutine keeps in its own frame; a capture
  // would die with the closure. It is tested again after the wait because it may be gone by then.
  StartTask([](Ref<Object> o) -> Task<> {
    co_await WaitSeconds{kFeedbackSeconds};
    if (o) o->SetActive(false);
  }(std::move(go)));
}

void ReferallManager::CopyCode() {
  Platform::clipboard().SetText(refCode_);
  Flash(copyFunctionFeedback);
}

void ReferallManager::shareText() {
  Platform::share().ShareText(subject_, refCode_, "text/plain");
  // The desktop has no share sheet: it put the code on the clipboard, and the screen says so.
  if (dynamic_cast<DesktopShareSheet*>(&Platform::share())) Flash(shareFeedback);
}

void ReferallManager::ShowFeedBackText() {
  Flash(feedbackText);
}

}  // namespace kivo
