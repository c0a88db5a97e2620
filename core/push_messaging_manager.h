#pragma once
// Push messaging, one manager for the whole run: registers the device with the push service
// and gives its token to the backend for the signed-in player. The token is sent only with a
// client id and counts as given only when the backend accepted it; a failed or impossible
// send (a guest, no network) is tried again at the next screen change, which includes the
// one after a sign-in, and a player who signs in after another gets it sent for them too. The
// last token stays in memory, since a sign-out wipes the stored "deviceToken". Ten seconds
// after the start it logs the analytics event "test10".
//
// On the desktop the push service is the engine's stand-in: a stable token for this machine
// and no message ever; the manager logs that it runs with it.
//
// Layout (on a root object of its own, since the manager outlives its screen):
//   {"type": "PushMessagingManager", "urlTokenPut": "/app/client/device-token/"}
#include <string>
#include <string_view>

#include "engine/runtime/component.h"
#include "engine/runtime/world.h"

namespace kivo {

class PushMessagingManager : public Component, public SingleInstance<PushMessagingManager> {
  KIVO_COMPONENT(PushMessagingManager)
 public:
  static constexpr double kEventDelaySeconds = 10;

  std::string urlTokenPut;
  // The backend holds the token for the signed-in player of this run.
  static inline bool alreadySetMessageToken = false;

  template <class V>
  void Fields(V& v) {
    v.Field("urlTokenPut", urlTokenPut);
  }
  std::string DidLoadLayout() override;
  void Awake() override;
  void Start() override;
  void OnDestroy() override;

  // The service delivered TOKEN: stored under "deviceToken" and sent.
  void OnTokenReceived(const std::string& token);
  // Sends the device token body BODY for the signed-in player, unless it was given already
  // or a send is running.
  void SendToken(std::string body);
  void LogEvent();

  // {"deviceToken":"..."}, without white space.
  static std::string TokenBody(std::string_view token);
  bool sending() const { return sending_; }

 private:
  Task<> Register();
  Task<> Send(std::string body, std::string clientId);
  Task<> LogEventLater();
  void OnSceneLoaded();
  std::string lastBody_;
  // The player the backend holds the token for.
  std::string sentFor_;
  bool sending_ = false;
  int tokenListener_ = 0;
  int sceneListener_ = 0;
};

}  // namespace kivo
