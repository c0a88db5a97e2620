/*
 * Drains two offline queues to the backend from tasks on one component; each reply decides whether
 * its item is removed, failed or kept. ScoreLoop drives SendScoreRequests and the connectivity
 * check drives ReplayJournal, and both compare the signed-in account after every wait before they
 * touch a queue. The flags isSendingScores and isReplaying mark a running pass, and
 * FlushBeforeWipe waits on them before its own. The check refreshes networkUp, which gates the
 * score loop and the flush. Awake has to claim the instance before Start, which launches the loops
 * on that instance only.
 */
#include "core/internet_connection_manager.h"

#include <algorithm>

#include "core/constants.h"
#include "core/counter.h"
#include "core/endpoints.h"
#include "core/offline_queues.h"
#include "core/score_report_sender.h"
#include "core/store_keys.h"
#include "core/wallet_link.h"
#include "engine/platform/permissions.h"
#include "engine/platform/platform.h"
#include "engine/platform/reachability.h"
#include "engine/runtime/log.h"
#include "engine/runtime/registry.h"
#include "engine/store/local_store.h"

namespace kivo {

KIVO_REGISTER_COMPONENT(InternetConnectionManager)

namespace {

// The player a pass works for; a pass ends when it changes (sign-out, another sign-in).
struct Account {
  std::string clientId;
  std::string token;
  static Account Now() {
    LocalStore* store = LocalStore::Current();
    // Without a store both fields are empty, which SignedIn reports as signed out, so no pass
    // starts.
    if (!store) return {};
    return {store->GetString(keys::kClientId), store->GetString(keys::kToken)};
  }
  // Compares the token too: a new token for the same clientId also ends the running pass.
  bool operator==(const Account&) const = default;
  bool SignedIn() const { return !clientId.empty() && !token.empty(); }
};

std::string StatusText(long status) {
  return status == 0 ? std::string("no answer") : "status " + std::to_string(status);
}

}  // namespace

// Any status below 400 outside 2xx is transient as well, so a 302 keeps the item queued, while a
// 404 falls through to Refused. The transient test has to come first, or 401, 408 and 429 would be
// refused with the other 4xx.
InternetConnectionManager::Outcome InternetConnectionManager::Classify(long status) {
  if (status >= 200 && status < 300) return Outcome::Answered;
  if (status == 0 || status == 401 || status == 408 || status == 429 || status >= 500 ||
      status < 400)
    return Outcome::Transient;
  return Outcome::Refused;
}

double InternetConnectionManager::BackOffSeconds(int failures) {
  double pause = kScoreLoopSeconds;
  // Doubles once per failure after the first: 1 failure gives 1 s, 3 give 4 s, and 5 reach 16 s,
  // which the return cuts to 10. Stopping at the limit keeps a long outage from growing the number
  // further.
  for (int i = 1; i < failures && pause < kMaxBackOffSeconds; ++i) pause *= 2;
  return std::min(pause, kMaxBackOffSeconds);
}

// A returned text is the layout error, and an empty one means success. noInternetPanel is not
// checked because ShowPanel copes without it.
std::string InternetConnectionManager::DidLoadLayout() {
  if (loadingPanel.Empty())
    return "loadingPanel: a template is required (\"@prefab:LoadingPanel\")";
  return {};
}

void InternetConnectionManager::Awake() {
  if (!ClaimInstance()) return;
  // Both flags are static and outlive a component, so a new manager must not inherit the values of
  // an earlier one.
  spawned = false;
  networkUp = true;
  // The panel belonged to the closed screen.
  sceneListener_ = world().AddSceneLoadedListener([this](const std::string&) {
    spawnedPanel.Reset(nullptr);
    spawned = false;
  });
}

void InternetConnectionManager::Start() {
  if (instance != this) return;
  // What the device says at start, so a queue does not hammer a network known to be down
  // until the first check.
  networkUp = Platform::reachability().IsReachable();
  StartTask(ScoreLoop());
  StartTask(ConnectivityLoop());
  StartTask(PermissionRequests());
}

void InternetConnectionManager::OnDestroy() {
  // Zero means no listener was added, as on a duplicate whose Awake returned early.
  if (sceneListener_) world().RemoveSceneLoadedListener(sceneListener_);
  sceneListener_ = 0;
  SaveQueueRemovals();
}

void InternetConnectionManager::LateUpdate() {
  if (instance == this) SaveQueueRemovals();
}

Task<> InternetConnectionManager::ScoreLoop() {
  int failures = 0;
  for (;;) {
    co_await WaitRealSeconds{failures > 0 ? BackOffSeconds(failures) : kScoreLoopSeconds};
    // Skipping a turn leaves the failure count as it is, so the longer pause still holds when the
    // network returns.
    if (!networkUp || ScoreQueue::Empty()) continue;
    isSendingScores = true;
    Task<bool> pass = SendScoreRequests();
    bool transient = co_await pass;
    isSendingScores = false;
    failures = transient ? failures + 1 : 0;
  }
}

Task<bool> InternetConnectionManager::SendScoreRequests() {
  const Account account = Account::Now();
  if (!account.SignedIn()) co_return false;
  // A snapshot: reports queued during the pass wait for the next one. Results are applied by key,
  // so changes to the queue meanwhile do not matter here.
  std::vector<ScoreQueue::Item> items = ScoreQueue::Read();
  struct Sent {
    std::string key;
    Future<ApiReply> reply;
  };
  std::vector<Sent> inFlight;
  size_t next = 0;
  bool transient = false;
  // After a transient failure nothing new is sent, but the loop goes on until the reports already
  // in flight are answered, so their results still reach the queue.
  while ((!transient && next < items.size()) || !inFlight.empty()) {
    // Refills free places only: with 40 items, 32 go out at first, and each answer handled lets
    // one of the other 8 follow.
    while (!transient && next < items.size() && inFlight.size() < kReportsInFlight) {
      const ScoreQueue::Item& item = items[next++];
      log::Info("Sending score request for room ID: " + item.roomId + ", Request: " + item.body);
      inFlight.push_back(
          {item.key, ScoreReportSender::Send(item.roomId, item.body, item.key, account.token)});
    }
    WaitForAnswer answered{[&inFlight] {
      return std::any_of(inFlight.begin(), inFlight.end(),
                         [](const Sent& s) { return s.reply.Ready(); });
    }};
    co_await answered;
    // Checked before any reply is applied, since the queue may now belong to another player. The
    // replies still in flight are dropped unread.
    if (!(Account::Now() == account)) {
      log::Warning("The player changed during a score pass; the pass ends.");
      co_return false;
    }
    for (auto it = inFlight.begin(); it != inFlight.end();) {
      if (!it->reply.Ready()) {
        ++it;
        continue;
      }
      const ApiReply& reply = it->reply.Value();
      tokenRefused_ = reply.status == 401;
      switch (Classify(reply.status)) {
        case Outcome::Answered:
          ScoreQueue::Remove(it->key);
          break;
        case Outcome::Refused:
          ScoreQueue::Fail(it->key, StatusText(reply.status));
          break;
        case Outcome::Transient:
          // Up to 32 reports can fail together; only the first is logged. The items are neither
          // removed nor failed, so the next pass reads them again.
          if (!transient)
            log::Warning("Error sending score requests: " + StatusText(reply.status) +
                         "; the queue waits for the next pass.");
          transient = true;
          break;
      }
      it = inFlight.erase(it);
    }
  }
  co_return transient;
}

Task<> InternetConnectionManager::ConnectivityLoop() {
  for (;;) {
    co_await WaitRealSeconds{kCheckSeconds};
    CheckInternetConnection();
  }
}

void InternetConnectionManager::CheckInternetConnection() {
  networkUp = Platform::reachability().IsReachable();
  if (!networkUp) {
    ShowPanel(true);
    return;
  }
  ShowPanel(false);
  // A replay can outlast the 10 s between checks. A second one would send the same entries again
  // and rebuild unprocessedEntries under the first.
  if (isReplaying) return;
  if (CoinJournal::Empty()) return;
  isReplaying = true;
  StartTask(RunReplay());
}

void InternetConnectionManager::OfflineSignalShown(Object* panel) {
  // Kept in a static, so the signal is remembered even when no manager exists yet.
  otherSignal_.Reset(panel);
  if (instance) instance->ShowPanel(false);
}

void InternetConnectionManager::ShowPanel(bool shown) {
  if (shown) {
    // Checks repeat while the network is down, and spawned keeps them from stacking a new panel
    // each time. It is set only after a successful Instantiate, so a failed one is tried again at
    // the next check.
    if (noInternetPanel.Empty() || spawned) return;
    if (Object* other = otherSignal_.Get(); other && !other->IsDestroying()) return;
    Object* panel = world().layouts().Instantiate(noInternetPanel, nullptr);
    if (!panel) return;
    spawnedPanel.Reset(panel);
    spawned = true;
    return;
  }
  if (Object* panel = spawnedPanel.Get(); panel && !panel->IsDestroying()) world().Destroy(panel);
  spawnedPanel.Reset(nullptr);
  spawned = false;
}

Task<> InternetConnectionManager::RunReplay() {
  Task<bool> replay = ReplayJournal();
  // The result is not needed: entries left in the journal are picked up by the next connectivity
  // check.
  co_await replay;
  isReplaying = false;
}

Task<bool> InternetConnectionManager::ReplayJournal() {
  const Account account = Account::Now();
  if (!account.SignedIn()) co_return false;
  // Read afresh at every replay, so an entry that got no answer cannot hold back newer ones
  // for the rest of the run.
  std::vector<CoinJournal::Item> items = CoinJournal::Read();
  unprocessedEntries.clear();
  for (const auto& item : items) unprocessedEntries.push_back(item.entry);
  bool removedAny = false;
  for (const CoinJournal::Item& item : items) {
    // One at a time and in order: a spending that overtook its gain would be refused.
    Future<ApiReply> reply =
        Api::SendWithHeaders("PUT", Address(endpoints::kClientCoins), item.entry, account.token,
                             {{"Idempotency-Key", item.key}});
    ApiReply answer = co_await reply;
    if (!(Account::Now() == account)) {
      log::Warning("The player changed during a coin journal replay; the replay ends.");
      co_return false;
    }
    tokenRefused_ = answer.status == 401;
    Outcome outcome = Classify(answer.status);
    if (outcome == Outcome::Transient) {
      log::Warning("Error adding coins: " + StatusText(answer.status));
      // Ends the replay here, leaving this entry and all later ones in the journal in their order.
      co_return true;
    }
    if (outcome == Outcome::Answered) {
      CoinJournal::Remove(item.key);
      if (auto* wallet = world().FindObjectOfType<JournalWallet>())
        wallet->TakeJournalAnswer(answer.body);
    } else {
      CoinJournal::Fail(item.key, StatusText(answer.status));
    }
    removedAny = true;
    // The list mirrors items in order, so the entry just settled is at the front.
    if (!unprocessedEntries.empty()) unprocessedEntries.erase(unprocessedEntries.begin());
  }
  // Reached with an empty list once every entry was answered or refused. An empty journal leaves
  // removedAny false and the counters untouched.
  if (removedAny && unprocessedEntries.empty()) {
    Counters::Show(Counters::kCoinsTag, 0);
    Counters::Show(Counters::kTicketsTag, 0);
  }
  co_return false;
}

Task<> InternetConnectionManager::PermissionRequests() {
  co_await WaitRealSeconds{kPermissionDelaySeconds};
  for (const char* permission : kPermissions) {
    Permissions& permissions = Platform::permissions();
    if (permissions.IsGranted(permission)) continue;
    Future<bool> asked = permissions.Request(permission);
    co_await asked;
    // A permission refused keeps the later ones waiting, as the player has not decided yet.
    while (!Platform::permissions().IsGranted(permission)) co_await WaitRealSeconds{1};
  }
}

bool InternetConnectionManager::HasUnsent() {
  return !ScoreQueue::Empty() || !CoinJournal::Empty();
}

Task<size_t> InternetConnectionManager::FlushBeforeWipe() {
  if (!tokenRefused_ && networkUp) {
    struct Flush {
      bool done = false;
      bool ownScores = false;
      bool ownReplay = false;
    };
    // Shared by the flush task and this waiter, so the state stays valid whichever of them ends
    // first.
    auto state = std::make_shared<Flush>();
    // The manager and the state are passed as parameters, not captured: the lambda object is gone
    // after this statement, while parameters live in the coroutine's own frame.
    TaskHandle flush =
        StartTask([](InternetConnectionManager* self, std::shared_ptr<Flush> f) -> Task<> {
          // The loop's own pass, if one runs, ends first: one pass at a time.
          WaitUntil idle{[self] { return !self->isSendingScores; }};
          co_await idle;
          self->isSendingScores = f->ownScores = true;
          Task<bool> pass = self->SendScoreRequests();
          co_await pass;
          self->isSendingScores = f->ownScores = false;
          WaitUntil replayIdle{[self] { return !self->isReplaying; }};
          co_await replayIdle;
          self->isReplaying = f->ownReplay = true;
          Task<bool> replay = self->ReplayJournal();
          co_await replay;
          self->isReplaying = f->ownReplay = false;
          f->done = true;
        }(this, state));
    const Time& time = world().time();
    // The limit covers the waits for running passes too: a flush begun at 120.0 gives up at 124.0
    // even if its own pass never started.
    const double deadline = time.unscaledTime + kFlushSeconds;
    WaitUntil ended{
        [state, &time, deadline] { return state->done || time.unscaledTime >= deadline; }};
    co_await ended;
    if (!state->done) {
      StopTask(flush);
      // A stopped task cannot clear its flags, and a stuck isReplaying would block later replays.
      // A flag set by a loop's own pass is left alone, since that pass still runs and clears it
      // itself.
      if (state->ownScores) isSendingScores = false;
      if (state->ownReplay) isReplaying = false;
    }
    SaveQueueRemovals();
  }
  co_return ScoreQueue::Count() + CoinJournal::Count();
}

// WIPE runs before this returns only in the immediate case. Otherwise it runs later from the
// manager's task, so what it captures must stay valid until the flush ends.
void InternetConnectionManager::FlushThen(std::function<void()> wipe) {
  InternetConnectionManager* manager = instance;
  if (!manager || !HasUnsent()) {
    wipe();
    return;
  }
  manager->StartTask(manager->FlushTask(std::move(wipe)));
}

Task<> InternetConnectionManager::FlushTask(std::function<void()> wipe) {
  Task<size_t> flush = FlushBeforeWipe();
  size_t left = co_await flush;
  if (left > 0)
    log::Warning("Signing out loses " + std::to_string(left) +
                 " results that could not be sent (scores and coin changes).");
  wipe();
}

}  // namespace kivo
