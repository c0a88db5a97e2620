#pragma once
// The connection manager: one for the whole run, made with the first screen that has one.
// Three loops run on it until the run ends:
//
// - the score queue, looked at every second: one pass sends the queued reports in order, a few
//   in flight at once, each with its key; it stops at the first transient failure (no answer,
//   401, 408, 429, 5xx) and waits 1, 2, 4 ... up to 10 s before the next pass; while the last
//   connectivity check found no network no pass runs;
// - the connectivity check every 10 s: shows the no-connection panel in the current screen
//   (unless another offline signal shows, see OfflineSignalShown)
//   while the backend cannot be reached, removes it when it can, and replays the coin journal
//   one entry at a time, in order, re-read from the store at each check;
// - the permission requests, once, half a second after start.
//
// An item the backend refuses for good (another 4xx) moves to its queue's failed list; a 2xx
// whose body does not read still counts as answered. A pass or replay belongs to the account
// it started with and ends when the player changes. It also holds the loading overlay's
// template that Api shows during some requests.
//
// Layout: {"type": "InternetConnectionManager", "loadingPanel": "@prefab:LoadingPanel",
//          "noInternetPanel": "@prefab:NoInternetPanel"}
#include <functional>
#include <string>
#include <vector>

#include "core/api.h"
#include "engine/runtime/component.h"
#include "engine/runtime/layout.h"
#include "engine/runtime/world.h"

namespace kivo {

class InternetConnectionManager : public Component,
                                  public SingleInstance<InternetConnectionManager> {
  KIVO_COMPONENT(InternetConnectionManager)
 public:
  static constexpr double kScoreLoopSeconds = 1;
  static constexpr double kCheckSeconds = 10;
  static constexpr double kMaxBackOffSeconds = 10;
  static constexpr double kPermissionDelaySeconds = 0.5;
  // Score reports in flight at once during a pass (the backend keeps the best of them).
  static constexpr size_t kReportsInFlight = 32;
  static constexpr const char* kPermissions[] = {"android.permission.POST_NOTIFICATIONS",
                                                 "android.permission.WRITE_EXTERNAL_STORAGE",
                                                 "android.permission.READ_EXTERNAL_STORAGE"};

  // How a send ended, for the queues.
  enum class Outcome { Answered, Transient, Refused };
  static Outcome Classify(long status);

  // The loading overlay's template ("@prefab:LoadingPanel").
  PrefabRef loadingPanel;
  // The no-connection panel's template; none shows no panel.
  PrefabRef noInternetPanel;
  // The no-connection panel now shown.
  Ref<Object> spawnedPanel;
  // A no-connection panel is shown in the current screen.
  static inline bool spawned = false;
  // The last connectivity check found the backend reachable.
  static inline bool networkUp = true;
  // Journal entries waiting in the current replay.
  std::vector<std::string> unprocessedEntries;
  bool isSendingScores = false;
  bool isReplaying = false;

  template <class V>
  void Fields(V& v) {
    v.Field("loadingPanel", loadingPanel);
    v.Field("noInternetPanel", noInternetPanel);
  }
  std::string DidLoadLayout() override;
  void Awake() override;
  void Start() override;
  void LateUpdate() override;
  void OnDestroy() override;

  // One pass over the score queue; true when it met a transient failure.
  Task<bool> SendScoreRequests();
  // One connectivity check; starts a journal replay when the network is up.
  void CheckInternetConnection();
  // One journal replay; true when it met a transient failure.
  Task<bool> ReplayJournal();
  // The pause before the next pass after FAILURES transient failures in a row.
  static double BackOffSeconds(int failures);

  // Before a sign-out or a guest entry wipes the store: one pass over the score queue and one
  // journal replay, bounded by kFlushSeconds and skipped when the backend refused the token.
  // Gives how many items are still unsent (they are lost with the wipe).
  static constexpr double kFlushSeconds = 4;
  Task<size_t> FlushBeforeWipe();
  // Score reports or journal entries wait to be sent.
  static bool HasUnsent();
  // Runs FlushBeforeWipe on the manager when there is one and something waits, then WIPE; at
  // once otherwise. Says in the log how many results the wipe loses.
  static void FlushThen(std::function<void()> wipe);

  // PANEL is another offline signal (the start-up's "cannot be reached" panel): the
  // no-connection panel goes and stays away while PANEL lives, so a screen shows one signal.
  static void OfflineSignalShown(Object* panel);

 private:
  Task<> ScoreLoop();
  Task<> ConnectivityLoop();
  Task<> PermissionRequests();
  Task<> RunReplay();
  Task<> FlushTask(std::function<void()> wipe);
  // The last send was answered 401: a flush would only be refused.
  bool tokenRefused_ = false;
  void ShowPanel(bool shown);
  int sceneListener_ = 0;
  static inline Ref<Object> otherSignal_;
};

}  // namespace kivo
